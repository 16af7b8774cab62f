#include "app/link_actions.h"

#include "app/notice_center.h"
#include "build_settings.h"
#include "platform/link_opener.h"
#include "utils/store_launcher.h"

#include <QUrl>

namespace {

const QString kCannotOpen = QStringLiteral("تعذّر فتح الرابط");

bool openExternally(const QUrl& url) {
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
    url.setPath(QStringLiteral("/ar"));
    url.setQuery(QString());
    url.setFragment(QStringLiteral("forgot"));
    return url;
}

bool LinkActions::openForgotPassword() {
    return reportIfFailed(
        openExternally(forgotPasswordUrl(QString::fromUtf8(BuildSettings::accountSiteUrl))));
}

bool LinkActions::openStore(const QString& storeUrl) {
    return reportIfFailed(
        openStoreUrl(storeUrl.isEmpty() ? std::nullopt : std::optional<QString>(storeUrl)));
}

bool LinkActions::reportIfFailed(bool opened) {
    if (!opened) {
        _notices.hide();
        _notices.showFailure(kCannotOpen);
    }
    return opened;
}
