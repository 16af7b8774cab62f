/*
 * Builds a key from the backend's JSON and answers questions about it by scanning its wg-quick
 * text line by line. Parsing insists on a server code and a configuration and gives the other
 * fields fallbacks. The scans run anew at each call and keep no state, so they follow whatever
 * configText holds at that moment.
 */
#include "models/vpn_key.h"

#include "models/user_profile.h"
#include "utils/errors/format_exception.h"
#include "utils/text/json_fields.h"

VpnKey VpnKey::fromJson(const QJsonObject& json) {
    const QJsonValue code = json.value(QLatin1String("server_code"));
    if (!code.isString() || code.toString().isEmpty())
        throw FormatException(QStringLiteral("server_code missing"));
    const QJsonValue config = json.value(QLatin1String("config_text"));
    if (!config.isString() || config.toString().isEmpty())
        throw FormatException(QStringLiteral("config_text missing"));

    VpnKey key;
    key.serverCode = code.toString();
    // Lower-cased because isWireguard() compares with the lower-case name exactly.
    key.protocol = JsonFields::textOr(json.value(QLatin1String("protocol")), QString()).toLower();
    key.name = JsonFields::textOr(json.value(QLatin1String("name")), key.serverCode);
    key.configText = config.toString();
    // The same date rule as the profile's.
    key.createdAt = UserProfile::parseDate(json.value(QLatin1String("created_at")));
    key.expiresAt = UserProfile::parseDate(json.value(QLatin1String("expires_at")));
    key.revocationPending = JsonFields::isTrue(json.value(QLatin1String("revocation_pending")));
    return key;
}

bool VpnKey::isExpired(const Clock& clock) const {
    return expiresAt && clock.now() > *expiresAt;
}

std::optional<QString> VpnKey::endpoint() const {
    const auto lines = configText.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.toLower().startsWith(QLatin1String("endpoint")))
            continue;
        // Only the first equals sign separates name from value, so "Endpoint = host:51820" gives
        // "host:51820". A line without one, or with nothing after it, is passed over and the
        // search goes on.
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString value = trimmed.mid(equals + 1).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

namespace {

// The values of every `name = value` line of the configuration, comma-separated lists split.
QStringList configValues(const QString& configText, QLatin1StringView name) {
    QStringList values;
    for (const QString& line : configText.split(QLatin1Char('\n'))) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // The whole name must match, in any case: "dns=a, b" gives "a" and "b" for DNS, while "#
        // DNS = a" has the name "# DNS" and is skipped.
        if (equals < 0 || line.left(equals).trimmed().compare(name, Qt::CaseInsensitive) != 0)
            continue;
        for (const QString& value : line.mid(equals + 1).split(QLatin1Char(',')))
            if (!value.trimmed().isEmpty())
                values.append(value.trimmed());
    }
    return values;
}

} // namespace

bool VpnKey::routesEverything() const {
    for (const QString& prefix : configValues(configText, QLatin1StringView("AllowedIPs")))
        if (prefix.endsWith(QLatin1String("/0")))
            return true;
    return false;
}

bool VpnKey::hasDns() const {
    return !configValues(configText, QLatin1StringView("DNS")).isEmpty();
}

QString VpnKey::toString() const {
    const QString expires =
        expiresAt ? expiresAt->toString(Qt::ISODateWithMs) : QStringLiteral("null");
    // All four texts go into one arg() call, which substitutes them in a single pass; a "%2"
    // inside a server code stays as it is.
    return QStringLiteral("VpnKey(%1/%2, expires: %3, revoking: %4)")
        .arg(serverCode, protocol, expires,
             revocationPending ? QStringLiteral("true") : QStringLiteral("false"));
}
