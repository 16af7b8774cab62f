#pragma once

#include <QHostAddress>
#include <QSet>
#include <QString>

#include <optional>

// Tunnel addresses inside an IPv4 subnet: the first host is the server's own address, the
// others go to clients, lowest free first.
namespace AddressPool {
QHostAddress serverAddress(const QHostAddress& subnet, int prefixLength);
// The lowest client address not in `used`, or none when the subnet is full.
std::optional<QHostAddress> nextFree(const QHostAddress& subnet, int prefixLength,
                                     const QSet<quint32>& used);
} // namespace AddressPool
