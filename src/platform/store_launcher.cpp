#include "platform/store_launcher.h"

#include "platform/link_opener.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcStoreLauncher, "StoreLauncher")

bool openStoreUrl(const std::optional<QString>& url) {
    if (!url)
        return false;
    const QUrl parsed(*url, QUrl::StrictMode);
    if (!parsed.isValid() || parsed.scheme().isEmpty())
        return false;
    // The link comes from the remote configuration: only a web page may be opened, never a
    // local file or another application's scheme.
    if (parsed.scheme() != QLatin1String("https") || parsed.host().isEmpty()) {
        qCWarning(lcStoreLauncher).noquote()
            << "⚠️ refusing store link with scheme" << parsed.scheme();
        return false;
    }
    return openExternalLink(parsed);
}
