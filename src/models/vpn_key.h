#pragma once

#include "utils/async/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <optional>

// A WireGuard key the backend made for one account and one server. `configText` is the complete
// wg-quick configuration, private key included: it is handed to the tunnel plug-in unchanged and
// never logged or stored.
class VpnKey {
public:
    QString serverCode;
    QString protocol; // lower-cased
    QString name;
    QString configText;
    std::optional<QDateTime> createdAt;
    std::optional<QDateTime> expiresAt;
    bool revocationPending = false;

    // Fails with FormatException "server_code missing" / "config_text missing".
    static VpnKey fromJson(const QJsonObject& json);

    bool isWireguard() const { return protocol == QLatin1String("wireguard"); }
    // Strictly after the expiry; a key without a known expiry never expires.
    bool isExpired(const Clock& clock = Clock::system()) const;
    // The value of the configuration's first non-empty Endpoint line, unvalidated.
    std::optional<QString> endpoint() const;
    // The configuration routes all traffic of a family through the tunnel (an AllowedIPs entry
    // of 0.0.0.0/0 or ::/0): the tunnel service then blocks everything outside it.
    bool routesEverything() const;
    // The configuration names a DNS server (a non-empty DNS line).
    bool hasDns() const;

    // For log lines; never includes the configuration text.
    QString toString() const;

    bool operator==(const VpnKey&) const = default;
};
