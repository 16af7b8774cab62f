#pragma once

#include "tunnel_record.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// Routes and policy rules of the tunnel. With a table of its own, the tunnel's routes live in
// that table and rules send every packet without the tunnel's fwmark there. WireGuard's own
// packets carry the mark, so an endpoint inside AllowedIPs never loops into its own tunnel.
//
// A split tunnel lets the main table have its say first for everything but its default route,
// as wg-quick does. A full tunnel does not: a more specific route that the local network hands
// out (DHCP's classless routes, router advertisements) must neither carry traffic outside the
// tunnel nor lose it. Its marked packets go to the main table, and with LAN access the local
// network's ranges too (still without the default route, and never the tunnel's own networks);
// everything else goes to the tunnel's table first.
namespace RoutingSetup {

constexpr quint32 firstAutoTable = 51820;

// The first table from `from` on that no rule and no route of the given families uses.
quint32 freeTable(const QList<int>& families, quint32 from = firstAutoTable);
// The rules of one family in the order they are added: each new rule goes before those added
// earlier, so the last one is consulted first, and a tear-down removes them in reverse.
// tunnelNetworks: the tunnel's own networks in the local network's ranges (LocalNetwork).
QList<TunnelRecord::Rule> policyRules(int family, quint32 table, bool fullTunnel,
                                      bool defaultRouteOfFamily, bool allowLan,
                                      const QList<NetValues::IpPrefix>& tunnelNetworks);
// The `ip rule` arguments after the family flag, for "add" or "del".
QStringList ruleArguments(const TunnelRecord::Rule& rule, const QString& verb);
// Best effort; a rule that is already gone is fine.
void removeRule(const TunnelRecord::Rule& rule);
// True when every one of the rules is in place.
bool rulesPresent(const QList<TunnelRecord::Rule>& rules);

// net.ipv4.conf.all.src_valid_mark, which fwmark routing needs for reverse-path checks.
std::optional<QByteArray> srcValidMark();
// Throws TunnelError when the value cannot be written.
void setSrcValidMark(const QByteArray& value);

} // namespace RoutingSetup

// Several `ip` commands of one address family run by one `ip -batch` process, in order, up to
// the first that fails - one process instead of one per command keeps bring-up quick.
class IpBatch {
public:
    explicit IpBatch(int family) : _family(family) {}

    void add(const QStringList& arguments);
    void addRule(const TunnelRecord::Rule& rule);
    bool isEmpty() const { return _lines.isEmpty(); }
    // The rules the batch adds when every line takes effect.
    QList<TunnelRecord::Rule> plannedRules() const;
    // Appends the rules of the lines that took effect to `added`, also when a line fails; then
    // throws TunnelError naming what failed.
    void run(QList<TunnelRecord::Rule>& added) const;

private:
    int _family;
    QStringList _lines;
    QList<std::optional<TunnelRecord::Rule>> _rules; // per line
};
