#pragma once

#include <QHostAddress>
#include <QSet>
#include <QString>

#include <optional>

// Tunnel addresses inside an IPv4 subnet: the first host is the server's own address, the
// others go to clients, lowest free first. A client's IPv6 address mirrors its IPv4 one.
namespace AddressPool {
QHostAddress serverAddress(const QHostAddress& subnet, int prefixLength);
// The lowest client address not in `used`, or none when the subnet is full.
std::optional<QHostAddress> nextFree(const QHostAddress& subnet, int prefixLength,
                                     const QSet<quint32>& used);
// The IPv6 twin of an IPv4 client address: the same host number inside `subnet6`.
QHostAddress ipv6Twin(const QHostAddress& ipv4, const QHostAddress& subnet, int prefixLength,
                      const QHostAddress& subnet6, int prefixLength6);
// A fresh unique local /64 (fd00::/8 with a random 40-bit global id and subnet 0).
QHostAddress randomUniqueLocalPrefix();
} // namespace AddressPool
