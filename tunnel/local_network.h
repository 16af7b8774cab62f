#pragma once

#include "net_values.h"

#include <QHostAddress>
#include <QList>

struct WgQuickConfig;

// What counts as the local network beside a full tunnel, and the tunnel's own networks that
// never do, whatever routes the local network hands out.
namespace LocalNetwork {

// Private IPv4 ranges, link-local, multicast and broadcast; IPv6 unique local, link-local and
// multicast.
const QList<NetValues::IpPrefix>& ranges(int family);
bool contains(const QHostAddress& address);

// True when one of the two lies inside the other.
bool overlap(const NetValues::IpPrefix& a, const NetValues::IpPrefix& b);
// The prefixes without those inside another one of them, in their order.
QList<NetValues::IpPrefix> withoutCovered(const QList<NetValues::IpPrefix>& prefixes);

// The tunnel's own networks that lie in the local network's ranges: its address prefixes, its
// DNS servers other than `lanDnsServers` (the user's own, reached over the local network), and
// every AllowedIPs prefix but the default routes. They are reached through the tunnel only.
QList<NetValues::IpPrefix> tunnelNetworks(const WgQuickConfig& config,
                                          const QList<QHostAddress>& lanDnsServers);

// The user's DNS servers to reach over the local network: those in its ranges and outside the
// tunnel's address prefixes and AllowedIPs.
QList<QHostAddress> userServersOnTheLan(const WgQuickConfig& config,
                                        const QList<QHostAddress>& userServers);

} // namespace LocalNetwork
