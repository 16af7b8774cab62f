#pragma once

#include "net_values.h"
#include "tunnel_record.h"

#include <QByteArray>
#include <QString>

#include <optional>

// Routes and policy rules of the tunnel. With a table of its own, the tunnel's routes live in
// that table and two rules per address family send every packet without the tunnel's fwmark
// there, after the main table has had its say for everything but its default route - the
// layout wg-quick uses for a default route. WireGuard's own packets carry the mark, so an
// endpoint inside AllowedIPs never loops into its own tunnel.
namespace RoutingSetup {

constexpr quint32 firstAutoTable = 51820;

// The first table from `from` on that no route and no rule uses.
quint32 freeTable(quint32 from = firstAutoTable);
// Throws TunnelError. Without a table the route goes to the main table.
void addRoute(const NetValues::IpPrefix& prefix, const QString& interfaceName,
              std::optional<quint32> table);
// Throws TunnelError.
void addRule(const TunnelRecord::Rule& rule);
// Best effort; a rule that is already gone is fine.
void removeRule(const TunnelRecord::Rule& rule);

// net.ipv4.conf.all.src_valid_mark, which fwmark routing needs for reverse-path checks.
std::optional<QByteArray> srcValidMark();
bool setSrcValidMark(const QByteArray& value);

} // namespace RoutingSetup
