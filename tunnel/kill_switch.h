#pragma once

#include "net_values.h"

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

struct WgQuickConfig;

// The firewall that keeps traffic inside a full tunnel: one nftables table of our own,
// `inet zelmora`, that drops whatever would leave the machine - or be forwarded by it - outside
// the tunnel interface. Its whole text is replaced at once in one transaction (libnftables, in
// this process: NftSession), so there is never a moment with half a rule set; no other table is
// ever read or changed.
namespace KillSwitch {

inline constexpr char tableFamily[] = "inet";
inline constexpr char tableName[] = "zelmora";

struct Endpoint {
    QHostAddress address;
    quint16 port = 0;
    bool operator==(const Endpoint&) const = default;
};

struct Plan {
    QString interfaceName;
    // Families whose default route goes through the tunnel. Every family is blocked outside
    // the tunnel all the same: a tunnel for IPv4 alone leaks no IPv6.
    QList<int> fullFamilies;
    // The mark the engine puts on its own packets: of everything bound for the peers' endpoints
    // only these leave outside the tunnel. The endpoints' answers get it too, so strict
    // reverse-path filtering finds them on the way they came.
    quint32 engineMark = 0;
    // The peers' addresses and ports, where the engine's packets go.
    QList<Endpoint> endpoints;
    // The tunnel's own addresses: packets to them may only arrive through the tunnel.
    QList<QHostAddress> tunnelAddresses;
    // The tunnel's own networks in the local network's ranges: only ever through the tunnel.
    QList<NetValues::IpPrefix> tunnelNetworks;
    // DNS (ports 53 and 853) never leaves outside the tunnel. When servers are given it goes
    // only to them, and only through the tunnel but for lanDnsServers.
    QList<QHostAddress> dnsServers;
    // The user's own DNS servers on the local network: reached there while it is open.
    QList<QHostAddress> lanDnsServers;
    // Private IPv4 ranges, link-local, IPv6 unique local and multicast outside the tunnel.
    bool allowLan = true;
    // The host forwards packets for others (IPv4 or IPv6 forwarding on as the tunnel came up):
    // answers from the tunnel reach them as part of their connections.
    bool forwarding = false;

    bool operator==(const Plan&) const = default;
};

// One chain of our table as planned: its hook, priority and policy, and its rules in order.
struct Chain {
    QString name;
    QString hook;
    QString priority;
    QString policy;
    QStringList rules;
    bool operator==(const Chain&) const = default;
};

// The families with a default route ("/0", or both halves "/1") among the routed prefixes.
QList<int> defaultRouteFamilies(const QList<NetValues::IpPrefix>& routedPrefixes);

// The plan for a configuration whose routed prefixes hold a default route; none for a split
// tunnel. Endpoints given by name must have been resolved into `endpoints` by the caller. The
// configuration's DNS servers are the ones in use (the user's when it named none);
// lanDnsServers are among them.
std::optional<Plan> planFor(const WgQuickConfig& config, const QString& interfaceName,
                            const QList<NetValues::IpPrefix>& routedPrefixes,
                            const QList<Endpoint>& endpoints, quint32 engineMark, bool allowLan,
                            const QList<QHostAddress>& lanDnsServers = {});

// The chains our table holds under the plan; throws TunnelError for an interface name that
// would need quoting.
QList<Chain> chainsFor(const Plan& plan);

// The `nft -f` text that replaces our table with the plan's rules in one transaction.
QByteArray rulesetText(const Plan& plan);

// The plan's rules put in place, before anything else of a bring-up.
class Application {
public:
    // Throws TunnelError when the rules are refused.
    explicit Application(const Plan& plan);
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Reports the rules in place.
    void wait();

private:
    QString _interfaceName;
    bool _allowLan = true;
};

// Throws TunnelError when the rules are refused.
void apply(const Plan& plan);
// Removes our table when it is there. Best effort, never throws.
void lift();
// True when our table is present.
bool isInPlace();
// Whether IPv4 or IPv6 forwarding is on in this network namespace.
bool hostForwards();

} // namespace KillSwitch
