#include "app/about_presenter.h"

#include "app/holder_follow.h"
#include "app/link_actions.h"
#include "app/notice_center.h"
#include "bloc/state_holder.h"
#include "build_settings.h"
#include "platform/app_version.h"
#include "platform/link_opener.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLoggingCategory>
#include <QUrlQuery>

Q_LOGGING_CATEGORY(lcAboutPresenter, "AboutPresenter")

const QString AboutPresenter::kInvitation =
    QStringLiteral("حمّل تطبيق Zelmora VPN للحصول على تصفّح آمن وسريع:");
const QString AboutPresenter::kInvitationCopied =
    QStringLiteral("تم نسخ نص الدعوة، الصقه حيث تريد لمشاركته");

namespace {

const QString kCannotOpen = QStringLiteral("تعذّر فتح الرابط");

QString kindOf(const QObject* holder) {
    const auto* state = qobject_cast<const StateHolder*>(holder);
    return state ? state->projection().value(QStringLiteral("kind")).toString() : QString();
}

} // namespace

AboutPresenter::AboutPresenter(QObject* parent) : QObject(parent) {}

QUrl AboutPresenter::supportMailUrl(const QString& address) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    const QByteArray subject = QUrl::toPercentEncoding(QStringLiteral("دعم Zelmora VPN"));
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(subject), QUrl::StrictMode);
    return url;
}

QString AboutPresenter::invitationText(const QString& storeUrl) {
    return kInvitation + u'\n' + storeUrl;
}

void AboutPresenter::setGate(QObject* gate) {
    if (!followHolder(_gate, gate, this, &AboutPresenter::changed))
        return;
    announceInputs();
}

void AboutPresenter::setAuth(QObject* auth) {
    if (!followHolder(_auth, auth, this, &AboutPresenter::changed))
        return;
    announceInputs();
}

void AboutPresenter::announceInputs() {
    emit inputsChanged();
    emit changed();
}

QVariantMap AboutPresenter::gateState() const {
    const auto* gate = qobject_cast<const StateHolder*>(_gate.data());
    return gate ? gate->projection() : QVariantMap{};
}

QString AboutPresenter::versionChip() const {
    return _version.isEmpty() ? QStringLiteral("الإصدار…") : QStringLiteral("الإصدار ") + _version;
}

bool AboutPresenter::showUpdate() const {
    const QVariantMap gate = gateState();
    return gate.value(QStringLiteral("kind")).toString() == u"AppGateOpen" &&
           gate.value(QStringLiteral("hasUpdate")).toBool();
}

QString AboutPresenter::updateText() const {
    const QString latest = gateState().value(QStringLiteral("latestVersionName")).toString();
    if (latest.isEmpty())
        return QStringLiteral("تحديث جديد متاح");
    return QStringLiteral("الإصدار %1 متاح، اضغط للتحديث").arg(latest);
}

bool AboutPresenter::loggingOut() const {
    return kindOf(_auth) == u"AuthLoggingOut";
}

QString AboutPresenter::logoutLabel() const {
    return loggingOut() ? QStringLiteral("جارٍ تسجيل الخروج…") : QStringLiteral("تسجيل الخروج");
}

void AboutPresenter::loadVersion() {
    const std::optional<AppVersion> version = AppVersionQuery::current();
    if (!version) {
        qCWarning(lcAboutPresenter) << "⚠️ the application version is unknown";
        return;
    }
    _version = QStringLiteral("%1 (%2)").arg(version->name, version->buildNumber);
    emit versionChanged();
}

void AboutPresenter::openUpdate() {
    if (LinkActions* links = LinkActions::installed())
        links->openStore(gateState().value(QStringLiteral("storeUrl")).toString());
}

void AboutPresenter::contactSupport() {
    const QUrl url = supportMailUrl(QString::fromUtf8(BuildSettings::supportEmail));
    if (openExternalLink(url))
        return;
    if (NoticeCenter* notices = NoticeCenter::installed()) {
        notices->hide();
        notices->showFailure(kCannotOpen);
    }
}

void AboutPresenter::share() {
    // The desktop has no share sheet: the invitation goes to the clipboard.
    if (QClipboard* clipboard = QGuiApplication::clipboard())
        clipboard->setText(invitationText(QString::fromUtf8(BuildSettings::storeUrl)));
    if (NoticeCenter* notices = NoticeCenter::installed()) {
        notices->hide();
        notices->showInfo(kInvitationCopied);
    }
}

void AboutPresenter::logout() {
    if (loggingOut() || !_auth)
        return;
    qCInfo(lcAboutPresenter).noquote() << "⏹️ sign-out confirmed";
    QMetaObject::invokeMethod(_auth, "requestLogout");
}
