#include "platform/telegram_launcher.h"

#include "build_settings.h"
#include "platform/link_opener.h"
#include "utils/text/query_string.h"
#include "utils/text/unicode_text.h"

namespace {

bool _launch(const QUrl& uri) {
    return openExternalLink(uri);
}

bool isTelegramWebHost(const QString& host) {
    return host == QLatin1String(BuildSettings::telegramWebHost) ||
           host == QLatin1String(BuildSettings::telegramWebHostAlt);
}

} // namespace

std::optional<QUrl> toTgScheme(const QUrl& uri) {
    if (!isTelegramWebHost(uri.host()))
        return std::nullopt;
    const QStringList segments = QueryString::pathSegments(uri);
    if (segments.isEmpty() || segments.first().isEmpty())
        return std::nullopt;

    // "domain" first; a later parameter of the same name takes its value but not its place,
    // and so does a repeated parameter: first position, last value.
    QueryString::Parameters query{{QStringLiteral("domain"), segments.first()}};
    for (const auto& [name, value] : QueryString::parameters(uri)) {
        auto same = std::find_if(query.begin(), query.end(),
                                 [&name](const auto& entry) { return entry.first == name; });
        if (same != query.end())
            same->second = value;
        else
            query.append({name, value});
    }
    QUrl result =
        QUrl::fromEncoded((QStringLiteral("tg://resolve?") + QueryString::encode(query)).toLatin1(),
                          QUrl::StrictMode);
    if (!result.isValid())
        return std::nullopt;
    return result;
}

bool openTelegramLink(const QString& link) {
    QString text = UnicodeText::trimmed(link);
    if (!text.startsWith(QStringLiteral("http")))
        text.prepend(QStringLiteral("https://"));
    const QUrl uri(text, QUrl::TolerantMode);
    // Only web links are launched from the backend's text; the tg: form is built here.
    const QString scheme = uri.scheme();
    if (!uri.isValid() || (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")))
        return false;
    if (_launch(uri))
        return true;
    const auto tgUri = toTgScheme(uri);
    return tgUri && _launch(*tgUri);
}
