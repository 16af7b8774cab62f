#include "utils/links/register_deep_link.h"

#include "utils/text/query_string.h"
#include "utils/text/unicode_text.h"

#include <QByteArray>
#include <QStringDecoder>

#include <algorithm>

namespace {

// The key travels in an HTTP header; a line break or other control character would let a
// crafted link add headers of its own, so such a key is not a usable key.
bool hasControlCharacter(const QString& text) {
    return std::any_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

} // namespace

RegisterDeepLink::RegisterDeepLink(QString key, QString firstName, QString lastName)
    : _key(std::move(key)), _firstName(std::move(firstName)), _lastName(std::move(lastName)) {}

QString RegisterDeepLink::toString() const {
    return QStringLiteral("RegisterDeepLink(key: %1 chars, %2 %3)")
        .arg(_key.size())
        .arg(_firstName, _lastName);
}

std::optional<QUrl> RegisterDeepLink::_parseUri(const QString& name) {
    if (name.isEmpty())
        return std::nullopt;
    // A bare "register?key=K" is read as the path /register with that query.
    const QString text = name.startsWith(u'/') || name.contains(QStringLiteral("://"))
                             ? name
                             : QStringLiteral("/") + name;
    QUrl url(text, QUrl::TolerantMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}

bool RegisterDeepLink::isRegisterRoute(const QString& name) {
    const auto url = _parseUri(name);
    if (!url)
        return false;
    const QStringList segments = QueryString::pathSegments(*url);
    return !segments.isEmpty() && segments.first() == QStringLiteral("register");
}

std::optional<RegisterDeepLink> RegisterDeepLink::tryParse(const QString& name) {
    if (!isRegisterRoute(name))
        return std::nullopt;
    const QueryString::Parameters query = QueryString::parameters(*_parseUri(name));
    const QString key = UnicodeText::trimmed(QueryString::lastValue(query, QStringLiteral("key")));
    if (key.isEmpty() || hasControlCharacter(key))
        return std::nullopt;
    return RegisterDeepLink(
        key, decodeBase64UrlSafe(QueryString::lastValue(query, QStringLiteral("first_name"))),
        decodeBase64UrlSafe(QueryString::lastValue(query, QStringLiteral("last_name"))));
}

QString RegisterDeepLink::decodeBase64UrlSafe(const QString& text) {
    if (text.isEmpty())
        return QString();
    // Latin-1 conversion would fold non-ASCII characters onto ASCII ones; such a text is no
    // Base64 in the first place.
    for (QChar c : text) {
        if (c.unicode() > 0x7F)
            return text;
    }
    QByteArray encoded = text.toLatin1();
    // Both alphabets are accepted: the standard one's "+" and "/" map onto "-" and "_".
    encoded.replace('+', '-').replace('/', '_');
    const qsizetype remainder = encoded.size() % 4;
    if (remainder != 0)
        encoded.append(4 - remainder, '=');
    const auto decoded = QByteArray::fromBase64Encoding(
        encoded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return text;
    QStringDecoder utf8(QStringDecoder::Utf8,
                        QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    const QString result = utf8.decode(*decoded);
    if (utf8.hasError())
        return text;
    return result;
}
