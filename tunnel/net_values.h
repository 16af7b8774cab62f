#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringView>

#include <optional>

// Strict readers for the values of a wg-quick configuration that end up as command arguments
// or in wg's input. Each accepts only the plain textual form and gives back a canonical value,
// so what reaches a command is always text we wrote ourselves, never the input as received.
namespace NetValues {

struct IpPrefix {
    QHostAddress address;
    int length = 0;

    int family() const { return address.protocol() == QAbstractSocket::IPv6Protocol ? 6 : 4; }
    int maxLength() const { return family() == 6 ? 128 : 32; }
    // "10.0.0.2/24"
    QString toString() const;
    // The same prefix with the host bits cleared: what a route or AllowedIPs entry means.
    IpPrefix network() const;
    bool operator==(const IpPrefix&) const = default;
};

struct Endpoint {
    QString host; // an IP literal (canonical) or a DNS name
    quint16 port = 0;
    bool hostIsIpv6 = false;
    // "host:port" or "[v6]:port", as wg reads it.
    QString toString() const;
};

// A dotted-quad IPv4 or a colon-form IPv6 address; no zone, no short forms.
std::optional<QHostAddress> parseAddress(QStringView text);
// "address/length"; a missing length means a single host when allowHost is set.
std::optional<IpPrefix> parsePrefix(QStringView text, bool allowHost);
// The whole prefix lies in a private (10/8, 172.16/12, 192.168/16), shared (100.64/10) or
// unique-local (fc00::/7) range: addresses nobody on the internet is reached at.
bool isPrivatePrefix(const IpPrefix& prefix);
// A WireGuard key: Base64 of exactly 32 bytes.
bool isWireGuardKey(QStringView text);
// A DNS name of letters, digits and hyphens in dot-separated labels.
bool isDomainName(QStringView text);
// "host:port", "[v6]:port"; the port 1..65535.
std::optional<Endpoint> parseEndpoint(QStringView text);
// A decimal number, or hexadecimal with 0x when allowHex, within [min, max].
std::optional<quint64> parseNumber(QStringView text, quint64 min, quint64 max,
                                   bool allowHex = false);

} // namespace NetValues
