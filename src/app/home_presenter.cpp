#include "app/home_presenter.h"

#include "app/active_home.h"
#include "app/holder_follow.h"
#include "app/notice_center.h"
#include "app/status_colors.h"
#include "bloc/state_holder.h"
#include "desktop/desktop_texts.h"
#include "utils/tunnel_error_messages.h"

#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHomePresenter, "HomePresenter")

const QString HomePresenter::kChooseServerFirst = QStringLiteral("اختر سيرفراً أولاً");

namespace {

QString kindOf(const QVariantMap& state) {
    return state.value(QStringLiteral("kind")).toString();
}

} // namespace

HomePresenter::HomePresenter(QObject* parent) : QObject(parent) {
    ActiveHome::instance().attach(this);
    connect(&ActiveHome::instance(), &ActiveHome::networkOnlineChanged, this,
            &HomePresenter::changed);
}

HomePresenter::~HomePresenter() {
    ActiveHome::instance().detach(this);
}

HomePresenter::Status HomePresenter::shownStatus() const {
    if (connected() && !ActiveHome::instance().networkOnline())
        return {DesktopTexts::networkUnavailable, StatusColors::error};
    return statusOf(_vpnState);
}

bool HomePresenter::isBusy(const QString& vpnKind) {
    return vpnKind == u"VpnLoading" || vpnKind == u"VpnConnecting" ||
           vpnKind == u"VpnDisconnecting";
}

HomePresenter::Status HomePresenter::statusOf(const QVariantMap& vpnState) {
    const QString kind = kindOf(vpnState);
    if (kind == u"VpnError")
        return {vpnState.value(QStringLiteral("message")).toString(), StatusColors::error};
    if (kind == u"VpnDisconnecting")
        return {QStringLiteral("جاري القطع..."), StatusColors::busy};
    // The tunnel service has been gone a while: whatever the tunnel was doing, the user cannot
    // rely on "connected" now, and traffic stays blocked until the service is back.
    if (vpnState.value(QStringLiteral("serviceLost")).toBool())
        return {TunnelErrorMessages::serviceNotResponding(), StatusColors::error};
    if (kind == u"VpnConnected")
        return {QStringLiteral("متصل"), StatusColors::connected};
    if (kind == u"VpnConnecting") {
        static const QHash<QString, QString> byStage{
            {QStringLiteral("connecting"), QStringLiteral("جاري الاتصال...")},
            {QStringLiteral("authenticating"), QStringLiteral("جاري التحقق...")},
            {QStringLiteral("preparing"), QStringLiteral("جاري تجهيز الإعدادات...")},
            {QStringLiteral("reconnect"), QStringLiteral("جاري إعادة الاتصال...")},
        };
        const QString stage = vpnState.value(QStringLiteral("stage")).toString();
        return {byStage.value(stage, QStringLiteral("جاري...")), StatusColors::busy};
    }
    if (kind == u"VpnLoading")
        return {QStringLiteral("جاري التهيئة..."), StatusColors::idle};
    return {QStringLiteral("غير متصل"), StatusColors::notConnected};
}

HomePresenter::Selector HomePresenter::selectorOf(const QVariantMap& serversState,
                                                  const QVariantMap& vpnState) {
    const QString kind = kindOf(serversState);
    // The server may change only while nothing is up or on its way.
    const bool canChange = kindOf(vpnState) == u"VpnDisconnected";
    if (kind == u"ServersLoaded") {
        Selector loaded;
        loaded.mark = QStringLiteral("flag");
        const QVariantMap selected = serversState.value(QStringLiteral("selected")).toMap();
        if (serversState.value(QStringLiteral("hasSelection")).toBool() && !selected.isEmpty()) {
            loaded.flag = selected.value(QStringLiteral("flag")).toString();
            loaded.title = selected.value(QStringLiteral("location")).toString();
            loaded.subtitle = selected.value(QStringLiteral("name")).toString();
            loaded.action = canChange ? QStringLiteral("open") : QString();
        } else {
            loaded.flag = QStringLiteral("🌐");
            loaded.title = QStringLiteral("لا توجد سيرفرات متاحة");
            loaded.subtitle = QStringLiteral("تواصل مع الدعم");
        }
        loaded.opacity = loaded.action.isEmpty() ? 0.6 : 1.0;
        return loaded;
    }
    if (kind == u"ServersFailure")
        return {QStringLiteral("retry"),
                QString(),
                QStringLiteral("تعذّر تحميل السيرفرات"),
                serversState.value(QStringLiteral("message")).toString(),
                QStringLiteral("retry"),
                1.0};
    return {QStringLiteral("spinner"),
            QString(),
            QStringLiteral("جاري تحميل السيرفرات..."),
            QString(),
            QString(),
            1.0};
}

QString HomePresenter::selectorName() const {
    const Selector shown = selector();
    // While loading the name says so in the form assistive readers announce as progress.
    if (shown.mark == u"spinner")
        return QStringLiteral("جارٍ تحميل السيرفرات");
    return shown.subtitle.isEmpty() ? shown.title
                                    : shown.title + QStringLiteral("، ") + shown.subtitle;
}

void HomePresenter::setVpn(QObject* vpn) {
    if (!followHolder(_vpn, vpn, this, &HomePresenter::readVpn))
        return;
    emit inputsChanged();
    readVpn();
}

void HomePresenter::setServers(QObject* servers) {
    if (!followHolder(_servers, servers, this, &HomePresenter::readServers))
        return;
    emit inputsChanged();
    readServers();
}

void HomePresenter::readVpn() {
    auto* holder = qobject_cast<StateHolder*>(_vpn);
    _vpnState = holder ? holder->projection() : QVariantMap{};
    if (kindOf(_vpnState) == u"VpnError") {
        // Every failure replaces whatever notice is on screen, at once.
        if (NoticeCenter* notices = NoticeCenter::installed()) {
            notices->hide();
            notices->showFailure(_vpnState.value(QStringLiteral("message")).toString());
        }
    }
    emit changed();
}

void HomePresenter::readServers() {
    auto* holder = qobject_cast<StateHolder*>(_servers);
    _serversState = holder ? holder->projection() : QVariantMap{};
    emit changed();
}

QString HomePresenter::vpnKind() const {
    return kindOf(_vpnState);
}

QColor HomePresenter::buttonColor() const {
    if (connected())
        return QColor::fromRgba(StatusColors::connected);
    return QColor::fromRgba(busy() ? StatusColors::busy : StatusColors::idle);
}

QColor HomePresenter::glowColor() const {
    if (connected())
        return QColor::fromRgba(StatusColors::connected);
    return QColor::fromRgba(busy() ? StatusColors::busy : StatusColors::idleGlow);
}

QString HomePresenter::buttonName() const {
    if (busy())
        return statusLabel();
    return connected() ? QStringLiteral("قطع الاتصال") : QStringLiteral("اتصال");
}

void HomePresenter::pressConnectButton() {
    if (busy())
        return;
    if (connected()) {
        if (_vpn)
            QMetaObject::invokeMethod(_vpn, "requestDisconnect");
        return;
    }
    connectToSelected();
}

void HomePresenter::connectToSelected() {
    const QVariantMap selected = _serversState.value(QStringLiteral("selected")).toMap();
    const bool ready = kindOf(_serversState) == u"ServersLoaded" &&
                       _serversState.value(QStringLiteral("hasSelection")).toBool() &&
                       !selected.isEmpty();
    if (!ready || !_vpn) {
        if (NoticeCenter* notices = NoticeCenter::installed()) {
            notices->hide();
            notices->showInfo(kChooseServerFirst);
        }
        return;
    }
    // The server in its JSON form, as the connection state machine reads it.
    const QVariantMap server = selected.value(QStringLiteral("json")).toMap();
    qCInfo(lcHomePresenter).noquote()
        << "▶️ connect requested to" << server.value(QStringLiteral("code")).toString();
    QMetaObject::invokeMethod(_vpn, "requestConnect", Q_ARG(QVariantMap, server));
}

void HomePresenter::retryServers() {
    if (_servers)
        QMetaObject::invokeMethod(_servers, "reload");
}
