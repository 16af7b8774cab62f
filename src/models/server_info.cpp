/*
 * Reads a server from JSON, writes it back under the same member names, and derives its flag and
 * log text. Only the code is required; the other texts have fallbacks, so a sparse entry still
 * gives a usable server.
 */
#include "models/server_info.h"

#include "utils/errors/format_exception.h"
#include "utils/text/json_fields.h"

namespace {

// Regional indicator symbol letter A (U+1F1E6) minus 'A'.
constexpr char32_t regionalIndicatorOffset = 127397;

bool isAsciiUpper(QChar c) {
    // Compared by range because QChar::isUpper() also accepts letters such as É, which have no
    // regional indicator.
    return c >= QLatin1Char('A') && c <= QLatin1Char('Z');
}

} // namespace

ServerInfo ServerInfo::fromJson(const QJsonObject& json) {
    const QJsonValue code = json.value(QStringLiteral("code"));
    if (!code.isString() || code.toString().isEmpty())
        throw FormatException(QStringLiteral("server code missing"));

    ServerInfo server;
    server.code = code.toString();
    // Needs server.code set above, as a server without a usable name is shown by its code.
    server.name = JsonFields::textOr(json.value(QStringLiteral("name")), server.code);
    server.location = JsonFields::textOr(json.value(QStringLiteral("location")), QString());
    // Upper-cased here because flag() accepts only A to Z: "de" would otherwise get the globe.
    server.countryCode =
        JsonFields::textOr(json.value(QStringLiteral("country_code")), QString()).toUpper();
    server.description = JsonFields::textOr(json.value(QStringLiteral("description")), QString());
    server.isFree = JsonFields::isTrue(json.value(QStringLiteral("is_free_server")));
    server.supportsOpenvpn = JsonFields::isTrue(json.value(QStringLiteral("supports_openvpn")));
    server.supportsWireguard = JsonFields::isTrue(json.value(QStringLiteral("supports_wireguard")));
    return server;
}

QJsonObject ServerInfo::toJson() const {
    return QJsonObject{
        {QStringLiteral("code"), code},
        {QStringLiteral("name"), name},
        {QStringLiteral("location"), location},
        {QStringLiteral("country_code"), countryCode},
        {QStringLiteral("description"), description},
        {QStringLiteral("is_free_server"), isFree},
        {QStringLiteral("supports_openvpn"), supportsOpenvpn},
        {QStringLiteral("supports_wireguard"), supportsWireguard},
    };
}

QString ServerInfo::flag() const {
    // The length is tested first, so an empty code is never indexed.
    if (countryCode.size() != 2 || !isAsciiUpper(countryCode[0]) || !isAsciiUpper(countryCode[1]))
        return QStringLiteral("🌐");
    // For "DE", 68 + 127397 gives U+1F1E9 and 69 + 127397 gives U+1F1EA, which are drawn together
    // as one flag.
    const char32_t symbols[] = {countryCode[0].unicode() + regionalIndicatorOffset,
                                countryCode[1].unicode() + regionalIndicatorOffset};
    // Both symbols lie above U+FFFF, so the resulting QString holds four UTF-16 units, not two.
    return QString::fromUcs4(symbols, 2);
}

QString ServerInfo::toString() const {
    // One arg() call fills all three places at once, so a "%2" inside the code or location is not
    // replaced.
    return QStringLiteral("ServerInfo(%1, %2, free: %3)")
        .arg(code, location, isFree ? QStringLiteral("true") : QStringLiteral("false"));
}
