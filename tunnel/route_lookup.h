#pragma once

#include "net_values.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <optional>

// The kernel's routing decisions as `ip -j` reports them: where a packet to an address would go
// now, and the gateway routes of the main table.
namespace RouteLookup {

struct Decision {
    bool routed = false; // false: no route, the packet could not be sent at all
    QString device;
    QHostAddress gateway;
};

// `ip route get` for the address, with a firewall mark when given (the engine's own packets).
Decision get(const QHostAddress& address, std::optional<quint32> mark = std::nullopt);

struct Route {
    NetValues::IpPrefix prefix;
    QHostAddress gateway;
    QString device;
};

// The main table's routes of the family that lead through a gateway; the default route too.
QList<Route> mainGatewayRoutes(int family);

// The first decision of an `ip -j route get` answer; none when it is not one.
std::optional<Decision> parseDecision(const QByteArray& json);
// The gateway routes of an `ip -j route show` answer.
QList<Route> parseGatewayRoutes(const QByteArray& json, int family);

} // namespace RouteLookup
