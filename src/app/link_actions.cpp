/*
 * Builds the outgoing links and hands them to the platform's openers. The public open methods pass
 * their outcome through reportIfFailed(), which shows a notice on failure and returns the outcome
 * unchanged, so callers need no message of their own.
 */
#include "app/link_actions.h"

#include "app/notice_center.h"
#include "build_settings.h"
#include "platform/link_opener.h"
#include "platform/store_launcher.h"
#include "platform/telegram_launcher.h"

#include <QUrl>

namespace {

// Arabic sources of LinkActions::tr().
const char* const cannotOpenText = QT_TRANSLATE_NOOP("LinkActions", "تعذّر فتح الرابط");
const char* const noTelegramText =
    QT_TRANSLATE_NOOP("LinkActions", "تعذّر فتح تطبيق تيليجرام، تأكد من تثبيته");

bool openExternally(const QUrl& url) {
    // A text without a scheme can still parse as a valid relative URL, hence the second test.
    if (!url.isValid() || url.scheme().isEmpty())
        return false;
    return openExternalLink(url);
}

} // namespace

LinkActions::LinkActions(NoticeCenter& notices, QObject* parent)
    : QObject(parent), _notices(notices) {}

QUrl LinkActions::forgotPasswordUrl(const QString& accountSite) {
    QUrl url(accountSite, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return {};
    // Scheme and host stay as configured, while any path, query or fragment of the configured site
    // is replaced.
    url.setPath(QStringLiteral("/ar"));
    url.setQuery(QString());
    url.setFragment(QStringLiteral("forgot"));
    return url;
}

QUrl LinkActions::supportMailUrl(const QString& address) {
    QUrl url;
    url.setScheme(QStringLiteral("mailto"));
    url.setPath(address);
    // Encoded by hand because the subject holds a space and Arabic letters: the space becomes %20
    // and each letter its UTF-8 bytes in percent form.
    const QByteArray subject = QUrl::toPercentEncoding(tr("دعم Zelmora VPN"));
    url.setQuery(QStringLiteral("subject=") + QString::fromLatin1(subject), QUrl::StrictMode);
    return url;
}

bool LinkActions::openForgotPassword() {
    return reportIfFailed(
        openExternally(forgotPasswordUrl(QString::fromUtf8(BuildSettings::accountSiteUrl))),
        cannotOpenText);
}

bool LinkActions::openStore(const QString& storeUrl) {
    // An empty text means no store link is known, which openStoreUrl() is told as nullopt.
    return reportIfFailed(
        openStoreUrl(storeUrl.isEmpty() ? std::nullopt : std::optional<QString>(storeUrl)),
        cannotOpenText);
}

bool LinkActions::openSupportMail() {
    return reportIfFailed(
        openExternally(supportMailUrl(QString::fromUtf8(BuildSettings::supportEmail))),
        cannotOpenText);
}

bool LinkActions::openRegistrationBot(const QString& link) {
    return reportIfFailed(openTelegramLink(link), noTelegramText);
}

bool LinkActions::reportIfFailed(bool opened, const char* failureText) {
    if (!opened) {
        _notices.hide();
        // The constants hold untranslated sources; they are translated here, when the failure
        // happens.
        _notices.showFailure(tr(failureText));
    }
    return opened;
}
