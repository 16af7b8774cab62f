/*
 * Turns typed or stored text into canonical DNS server addresses and keeps the chosen list as one
 * comma-joined preference. An entry passes a strict shape check, then QHostAddress parsing, then a
 * filter for addresses that cannot be a server. canonical and problemWith run the same steps, so
 * an entry has a problem exactly when it has no canonical text. Writing drops unusable entries one
 * by one, while reading gives up the whole list at the first one.
 */
#include "services/dns_choice.h"

#include <QHostAddress>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcDnsChoice, "DnsChoice")

namespace {

const QString separator = QStringLiteral(",");

// Four decimal parts of 0..255 without leading zeros (which some readers take for octal).
bool isDottedQuad(QStringView text) {
    static const QRegularExpression pattern(
        QStringLiteral("\\A(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\.(0|[1-9][0-9]{0,2})\\."
                       "(0|[1-9][0-9]{0,2})\\z"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return false;
    // The pattern admits up to three digits, so "999" gets this far and fails the range check.
    for (int part = 1; part <= 4; ++part)
        if (match.capturedView(part).toInt() > 255)
            return false;
    return true;
}

// Hexadecimal groups and colons, an IPv4 tail allowed; no zone ("%eth0"), no brackets.
bool looksLikeIpv6(QStringView text) {
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9A-Fa-f:.]+\\z"));
    return text.contains(u':') && pattern.match(text).hasMatch();
}

std::optional<QHostAddress> addressOf(QStringView entry) {
    const QString text = entry.trimmed().toString();
    if (!isDottedQuad(text) && !looksLikeIpv6(text))
        return std::nullopt;
    QHostAddress address;
    // The IPv6 check looks only at characters, so text such as "1:2" is refused here.
    if (!address.setAddress(text))
        return std::nullopt;
    return address;
}

bool answersQueries(const QHostAddress& address) {
    if (address.isNull() || address.isMulticast() || address.isBroadcast())
        return false;
    return address != QHostAddress(QHostAddress::AnyIPv4) &&
           address != QHostAddress(QHostAddress::AnyIPv6);
}

} // namespace

DnsChoice::DnsChoice(std::shared_ptr<PreferencesStore> store) : _store(std::move(store)) {}

std::optional<QString> DnsChoice::canonical(QStringView entry) {
    const std::optional<QHostAddress> address = addressOf(entry);
    if (!address || !answersQueries(*address))
        return std::nullopt;
    // One spelling per address lets callers find duplicates by comparing text: "2001:DB8:0::1" and
    // "2001:db8::1" both become "2001:db8::1".
    return address->toString();
}

std::optional<DnsChoice::Problem> DnsChoice::problemWith(QStringView entry) {
    const std::optional<QHostAddress> address = addressOf(entry);
    if (!address)
        return Problem::notAnAddress;
    if (!answersQueries(*address))
        return Problem::notAServer;
    return std::nullopt;
}

QStringList DnsChoice::servers() const {
    const std::optional<QString> stored = _store->readText(storedKey);
    if (!stored || stored->isEmpty())
        return {};
    QStringList servers;
    for (const QString& entry : stored->split(separator)) {
        const std::optional<QString> server = canonical(entry);
        // The size is tested before appending, so a fourth valid entry discards all four. A
        // trailing comma does the same, since split yields an empty last entry.
        if (!server || servers.contains(*server) || servers.size() == maxServers) {
            qCWarning(lcDnsChoice).noquote()
                << "⚠️ unreadable stored DNS servers → the server's own";
            return {};
        }
        servers.append(*server);
    }
    return servers;
}

void DnsChoice::setServers(const QStringList& servers) {
    QStringList kept;
    for (const QString& entry : servers) {
        const std::optional<QString> server = canonical(entry);
        // The first maxServers distinct servers win: a, a, b, c, d keeps a, b, c.
        if (server && !kept.contains(*server) && kept.size() < maxServers)
            kept.append(*server);
    }
    if (kept.isEmpty())
        _store->remove(storedKey);
    else
        _store->writeText(storedKey, kept.join(separator));
    qCInfo(lcDnsChoice).noquote() << "✅ DNS servers →"
                                  << (kept.isEmpty() ? QStringLiteral("the server's")
                                                     : kept.join(separator));
}
