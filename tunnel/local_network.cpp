/*
 * Decides by prefix arithmetic which addresses belong to the local network and which private ones
 * belong to the tunnel. Every question comes down to insideAny(), with single addresses turned
 * into /32 or /128 prefixes first. The tunnel's networks and the user's local DNS servers are both
 * derived from addressesAndRoutes(), so the two answers rest on the same idea of what is the
 * tunnel's.
 */
#include "local_network.h"

#include "wg_quick_config.h"

#include <algorithm>

namespace LocalNetwork {

namespace {

NetValues::IpPrefix prefix(const char* address, int length) {
    return {QHostAddress(QString::fromLatin1(address)), length};
}

NetValues::IpPrefix hostPrefix(const QHostAddress& address) {
    return {address, address.protocol() == QAbstractSocket::IPv6Protocol ? 128 : 32};
}

// Default routes (/0, and the /1 halves) are the full tunnel itself, not a network of its own.
bool isDefaultRoute(const NetValues::IpPrefix& prefix) {
    return prefix.length <= 1;
}

QList<NetValues::IpPrefix> addressesAndRoutes(const WgQuickConfig& config) {
    QList<NetValues::IpPrefix> networks;
    for (const NetValues::IpPrefix& address : config.addresses)
        networks.append(address.network());
    for (const NetValues::IpPrefix& route : config.routedPrefixes())
        if (!isDefaultRoute(route))
            networks.append(route);
    return networks;
}

bool insideAny(const NetValues::IpPrefix& prefix, const QList<NetValues::IpPrefix>& networks) {
    for (const NetValues::IpPrefix& network : networks)
        if (network.family() == prefix.family() && network.length <= prefix.length &&
            prefix.address.isInSubnet(network.address, network.length))
            return true;
    return false;
}

} // namespace

const QList<NetValues::IpPrefix>& ranges(int family) {
    static const QList<NetValues::IpPrefix> ipv4{
        prefix("10.0.0.0", 8),     prefix("172.16.0.0", 12), prefix("192.168.0.0", 16),
        prefix("169.254.0.0", 16), prefix("224.0.0.0", 4),   prefix("255.255.255.255", 32)};
    static const QList<NetValues::IpPrefix> ipv6{prefix("fc00::", 7), prefix("fe80::", 10),
                                                 prefix("ff00::", 8)};
    // Any family other than 6 gets the IPv4 list. Both lists are static, so the reference stays
    // valid.
    return family == 6 ? ipv6 : ipv4;
}

bool contains(const QHostAddress& address) {
    const NetValues::IpPrefix host = hostPrefix(address);
    return insideAny(host, ranges(host.family()));
}

// Two prefixes either nest or have nothing in common, so asking both ways finds every overlap.
bool overlap(const NetValues::IpPrefix& a, const NetValues::IpPrefix& b) {
    return insideAny(a, {b}) || insideAny(b, {a});
}

QList<NetValues::IpPrefix> withoutCovered(const QList<NetValues::IpPrefix>& prefixes) {
    QList<NetValues::IpPrefix> kept;
    for (qsizetype i = 0; i < prefixes.size(); ++i) {
        bool covered = false;
        for (qsizetype j = 0; j < prefixes.size() && !covered; ++j)
            // Of two equal prefixes the first is kept.
            covered = j != i && insideAny(prefixes[i], {prefixes[j]}) &&
                      !(prefixes[j] == prefixes[i] && j > i);
        if (!covered)
            kept.append(prefixes[i]);
    }
    return kept;
}

QList<NetValues::IpPrefix> tunnelNetworks(const WgQuickConfig& config,
                                          const QList<QHostAddress>& lanDnsServers) {
    QList<NetValues::IpPrefix> networks = addressesAndRoutes(config);
    for (const QHostAddress& server : config.dnsServers)
        if (!lanDnsServers.contains(server))
            networks.append(hostPrefix(server));
    QList<NetValues::IpPrefix> local;
    for (const NetValues::IpPrefix& network : std::as_const(networks)) {
        const QList<NetValues::IpPrefix>& lan = ranges(network.family());
        if (std::any_of(lan.begin(), lan.end(),
                        [&network](const auto& range) { return overlap(network, range); }))
            local.append(network);
    }
    return withoutCovered(local);
}

QList<QHostAddress> userServersOnTheLan(const WgQuickConfig& config,
                                        const QList<QHostAddress>& userServers) {
    const QList<NetValues::IpPrefix> own = addressesAndRoutes(config);
    QList<QHostAddress> onTheLan;
    for (const QHostAddress& server : userServers)
        if (contains(server) && !insideAny(hostPrefix(server), own))
            onTheLan.append(server);
    return onTheLan;
}

} // namespace LocalNetwork
