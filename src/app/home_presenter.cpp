#include "app/home_presenter.h"

#include "app/active_home.h"
#include "app/holder_follow.h"
#include "app/notice_center.h"
#include "app/status_colors.h"
#include "bloc/state_holder.h"
#include "bloc/vpn/vpn_contract.h"
#include "desktop/desktop_texts.h"
#include "utils/errors/tunnel_error_messages.h"

#include <QHash>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHomePresenter, "HomePresenter")

QString HomePresenter::chooseServerFirstText() {
    return tr("اختر سيرفراً أولاً");
}

QString HomePresenter::blockedText() {
    return tr("الإنترنت محجوب حتى تقطع الاتصال");
}

QString HomePresenter::withoutDnsText() {
    return tr("السيرفر بلا DNS فلن تُفتح المواقع، حدّد خوادم DNS من الإعدادات");
}

namespace Vpn = VpnContract;

HomePresenter::HomePresenter(QObject* parent) : QObject(parent) {
    setServers(_ownServers.get());
    ActiveHome::instance().attach(this);
    connect(&ActiveHome::instance(), &ActiveHome::networkOnlineChanged, this,
            &HomePresenter::changed);
}

HomePresenter::~HomePresenter() {
    ActiveHome::instance().detach(this);
}

HomePresenter::Status HomePresenter::shownStatus() const {
    if (connected() && !ActiveHome::instance().networkOnline())
        return {DesktopTexts::networkUnavailable(), StatusColors::error};
    return statusOf(_vpnState);
}

bool HomePresenter::busy() const {
    return _vpnState.value(Vpn::Key::busy).toBool();
}

bool HomePresenter::connected() const {
    return _vpnState.value(Vpn::Key::connected).toBool();
}

QString HomePresenter::dnsNotice() const {
    // Only while the connection is what the status says; a lost service or network says more.
    if (!connected() || shownStatus().color != StatusColors::connected)
        return QString();
    return _vpnState.value(Vpn::Key::withoutDns).toBool() ? withoutDnsText() : QString();
}

bool HomePresenter::blocked() const {
    return kindOf(_vpnState) == Vpn::Kind::blocked;
}

QString HomePresenter::duration() const {
    return _vpnState.value(Vpn::Key::duration).toString();
}

QString HomePresenter::download() const {
    return _vpnState.value(Vpn::Key::download).toString();
}

QString HomePresenter::upload() const {
    return _vpnState.value(Vpn::Key::upload).toString();
}

HomePresenter::Status HomePresenter::statusOf(const QVariantMap& vpnState) {
    const QString kind = kindOf(vpnState);
    if (kind == Vpn::Kind::error)
        return {vpnState.value(Vpn::Key::message).toString(), StatusColors::error};
    if (kind == Vpn::Kind::blocked)
        return {blockedText(), StatusColors::error};
    if (kind == Vpn::Kind::disconnecting)
        return {tr("جاري القطع..."), StatusColors::busy};
    // The tunnel service has been gone a while: whatever the tunnel was doing, the user cannot
    // rely on "connected" now, and traffic stays blocked until the service is back.
    if (vpnState.value(Vpn::Key::serviceLost).toBool())
        return {TunnelErrorMessages::serviceNotResponding(), StatusColors::error};
    if (kind == Vpn::Kind::connected)
        return {tr("متصل"), StatusColors::connected};
    if (kind == Vpn::Kind::connecting) {
        static const QHash<QString, const char*> byStage{
            {QStringLiteral("connecting"), QT_TRANSLATE_NOOP("HomePresenter", "جاري الاتصال...")},
            {QStringLiteral("authenticating"),
             QT_TRANSLATE_NOOP("HomePresenter", "جاري التحقق...")},
            {QStringLiteral("preparing"),
             QT_TRANSLATE_NOOP("HomePresenter", "جاري تجهيز الإعدادات...")},
            {QStringLiteral("reconnect"),
             QT_TRANSLATE_NOOP("HomePresenter", "جاري إعادة الاتصال...")},
        };
        const QString stage = vpnState.value(Vpn::Key::stage).toString();
        return {tr(byStage.value(stage, QT_TRANSLATE_NOOP("HomePresenter", "جاري..."))),
                StatusColors::busy};
    }
    if (kind == Vpn::Kind::loading)
        return {tr("جاري التهيئة..."), StatusColors::idle};
    return {tr("غير متصل"), StatusColors::notConnected};
}

HomePresenter::Selector HomePresenter::selectorOf(const ServersState& servers,
                                                  const QVariantMap& vpnState) {
    const bool canChange = vpnState.value(Vpn::Key::canChangeServer).toBool();
    if (const auto* catalogue = std::get_if<ServersLoaded>(&servers)) {
        Selector loaded;
        loaded.mark = QStringLiteral("flag");
        if (const std::optional<ServerInfo>& selected = catalogue->selected) {
            loaded.flag = selected->flag();
            loaded.title = selected->location;
            loaded.subtitle = selected->name;
            loaded.action = canChange ? QStringLiteral("open") : QString();
        } else {
            loaded.flag = QStringLiteral("🌐");
            loaded.title = tr("لا توجد سيرفرات متاحة");
            loaded.subtitle = tr("تواصل مع الدعم");
        }
        loaded.opacity = loaded.action.isEmpty() ? 0.6 : 1.0;
        return loaded;
    }
    if (const auto* failure = std::get_if<ServersFailure>(&servers))
        return {QStringLiteral("retry"), QString(), tr("تعذّر تحميل السيرفرات"), failure->message,
                QStringLiteral("retry"), 1.0};
    return {QStringLiteral("spinner"),
            QString(),
            tr("جاري تحميل السيرفرات..."),
            QString(),
            QString(),
            1.0};
}

QString HomePresenter::selectorName() const {
    const Selector shown = selector();
    return shown.subtitle.isEmpty() ? shown.title : tr("%1، %2").arg(shown.title, shown.subtitle);
}

void HomePresenter::setVpn(QObject* vpn) {
    if (!followHolder(_vpn, vpn, this, &HomePresenter::readVpn))
        return;
    emit inputsChanged();
    readVpn();
}

void HomePresenter::setServers(ServersCubit* servers) {
    if (_servers)
        disconnect(_servers, nullptr, this, nullptr);
    _servers = servers;
    if (servers)
        connect(servers, &ServersCubit::stateChanged, this, &HomePresenter::changed);
    emit changed();
}

HomePresenter::Selector HomePresenter::selector() const {
    return selectorOf(_servers ? _servers->state() : ServersState(ServersInitial{}), _vpnState);
}

const ServerInfo* HomePresenter::selected() const {
    const auto* loaded = _servers ? std::get_if<ServersLoaded>(&_servers->state()) : nullptr;
    return loaded && loaded->selected ? &*loaded->selected : nullptr;
}

void HomePresenter::readVpn() {
    _vpnState = holderState(_vpn);
    if (kindOf(_vpnState) == Vpn::Kind::error) {
        // Every failure replaces whatever notice is on screen, at once.
        if (NoticeCenter* notices = NoticeCenter::installed()) {
            notices->hide();
            notices->showFailure(_vpnState.value(Vpn::Key::message).toString());
        }
    }
    emit changed();
}

QString HomePresenter::vpnKind() const {
    return kindOf(_vpnState);
}

QColor HomePresenter::buttonColor() const {
    if (connected())
        return QColor::fromRgba(StatusColors::connected);
    if (blocked())
        return QColor::fromRgba(StatusColors::error);
    return QColor::fromRgba(busy() ? StatusColors::busy : StatusColors::idle);
}

QColor HomePresenter::glowColor() const {
    if (connected())
        return QColor::fromRgba(StatusColors::connected);
    if (blocked())
        return QColor::fromRgba(StatusColors::error);
    return QColor::fromRgba(busy() ? StatusColors::busy : StatusColors::idleGlow);
}

QString HomePresenter::buttonName() const {
    if (busy())
        return statusLabel();
    return connected() || blocked() ? tr("قطع الاتصال") : tr("اتصال");
}

void HomePresenter::pressConnectButton() {
    if (busy())
        return;
    // A block is lifted by the user's disconnect, never by a new connect.
    if (connected() || blocked()) {
        if (_vpn)
            QMetaObject::invokeMethod(_vpn, Vpn::Command::requestDisconnect);
        return;
    }
    connectToSelected();
}

void HomePresenter::connectToSelected() {
    const ServerInfo* server = selected();
    if (!server || !_vpn) {
        if (NoticeCenter* notices = NoticeCenter::installed()) {
            notices->hide();
            notices->showInfo(chooseServerFirstText());
        }
        return;
    }
    qCInfo(lcHomePresenter).noquote() << "▶️ connect requested to" << server->code;
    // The connection holder still takes the server in its JSON form.
    QMetaObject::invokeMethod(_vpn, Vpn::Command::requestConnect,
                              Q_ARG(QVariantMap, server->toJson().toVariantMap()));
}

void HomePresenter::retryServers() {
    // Runs on its own; the outcome arrives as the holder's next states.
    if (_servers)
        _servers->load();
}
