#pragma once

#include <QHostAddress>
#include <QString>
#include <QStringList>

#include <optional>

// Checks for every value that ends up in a configuration text or on a `wg` command line, so
// that nothing from outside can add a line or an argument.
namespace WireGuardValues {
// "host:port" or "[v6]:port" with a host name or address and a port of 1 to 65535.
bool isEndpoint(const QString& text);
// An IPv4 or IPv6 network in CIDR form.
bool isCidr(const QString& text);
// A comma-separated list of CIDR networks, normalised to ", " separators; none when any is bad.
std::optional<QString> cidrList(const QString& text);
// A comma-separated list of IP addresses (DNS servers), normalised; none when any is bad.
std::optional<QString> addressList(const QString& text);
// A Linux interface name that cannot be taken for an option.
bool isInterfaceName(const QString& text);
} // namespace WireGuardValues
