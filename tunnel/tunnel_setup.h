#pragma once

#include "kill_switch.h"
#include "tunnel_record.h"
#include "wg_quick_config.h"
#include "wireguard_engine.h"

#include <QHash>
#include <QHostAddress>

// Brings the tunnel up from a checked configuration and takes it down again, keeping the record
// of every addition up to date as it goes.
class StepTimes;

class TunnelSetup {
public:
    struct BringUp {
        uid_t owner = 0;
        // Keeps the local network reachable beside a full tunnel.
        bool allowLan = true;
        // The user's own DNS servers, used when the configuration names none.
        QList<QHostAddress> userDns;
        // The tunnel before left its firewall table up for this one to replace.
        bool killSwitchInPlace = false;
        // A failure keeps the firewall table (TunnelRecord::killSwitchHolds).
        bool killSwitchHolds = false;
    };

    TunnelSetup(QString interfaceName, WireGuardEngine& engine, const TunnelRecordStore& store);

    // The configuration with the user's DNS servers, when they chose their own, in place of its.
    static WgQuickConfig withUserDns(WgQuickConfig config, const QList<QHostAddress>& userDns);

    // The addresses of the endpoints given by name, looked up beforehand: bring-up and a new
    // engine only ever use these.
    void setResolvedHosts(QHash<QString, QHostAddress> addresses) {
        _resolvedHosts = std::move(addresses);
    }
    // On failure removes what it had added - all of it, or all but the firewall table when
    // killSwitchHolds (a record in the Blocked phase then remains) - and throws TunnelError. A
    // full tunnel blocks traffic outside it from the first step on; a kept table of the tunnel
    // before is replaced by this one's, or lifted once a tunnel without one is up.
    TunnelRecord bringUp(const WgQuickConfig& config, const BringUp& options);
    // Starts a new engine for a tunnel whose engine ended and gives the interface its keys,
    // addresses and routes again; rules, firewall and DNS stay as they are. Throws TunnelError
    // with the new engine removed again.
    void restartEngine(const WgQuickConfig& config, TunnelRecord& record);
    // Removes exactly what the record lists, then the record. Never throws. keepKillSwitch leaves
    // the firewall table, for the tunnel that follows or to keep blocking: the record of the
    // Blocked phase that then remains is returned.
    std::optional<TunnelRecord> tearDown(TunnelRecord record, bool keepKillSwitch = false);
    // The firewall planned for the tunnel in place (or kept for the next); none when it has none.
    const std::optional<KillSwitch::Plan>& killSwitchPlan() const { return _killSwitchPlan; }

private:
    struct RoutingPlan {
        QList<NetValues::IpPrefix> prefixes; // routed, longest first
        QList<int> families;                 // of the routed prefixes
        QList<int> fullFamilies;             // whose default route is the tunnel's
        std::optional<quint32> policyTable;  // fwmark and table of policy routing
        std::optional<quint32> routeTable;   // where the routes go; none: main
        quint32 engineMark = 0;              // on the engine's own packets, always
        bool allowLan = true;
        QList<QHostAddress> lanDnsServers;         // the user's, reached over the local network
        QList<NetValues::IpPrefix> tunnelNetworks; // never handed to the local network
    };

    // A tunnel that has rules already keeps their table. The configuration's DNS servers are
    // those in use; the user's own on the local network are named apart.
    static RoutingPlan planRouting(const WgQuickConfig& config,
                                   std::optional<quint32> knownPolicyTable = std::nullopt,
                                   bool allowLan = true,
                                   const QList<QHostAddress>& lanDnsServers = {});
    // Starts blocking traffic outside the tunnel when the configuration routes a family's
    // default there, while the engine starts; nothing is routed before it is in place.
    // False for a split tunnel.
    bool startKillSwitch(const WgQuickConfig& config, const RoutingPlan& plan,
                         TunnelRecord& record);
    void finishKillSwitch();
    WgQuickConfig withResolvedEndpoints(WgQuickConfig config);
    void applyConfiguration(const WgQuickConfig& config, const RoutingPlan& plan,
                            TunnelRecord& record, StepTimes& steps);
    void setKeys(const WgQuickConfig& config, const RoutingPlan& plan);
    // Addresses, the link, routes and, when `record` is given, the rules it then lists.
    void addAddressesAndRoutes(const WgQuickConfig& config, const RoutingPlan& plan,
                               TunnelRecord* record);
    void recordEngine(TunnelRecord& record);
    void waitForEngine(TunnelRecord& record);

    QString _interfaceName;
    WireGuardEngine& _engine;
    const TunnelRecordStore& _store;
    QHash<QString, QHostAddress> _resolvedHosts; // endpoint names of the current tunnel
    std::unique_ptr<KillSwitch::Application> _killSwitchUnderWay;
    std::optional<KillSwitch::Plan> _killSwitchPlan;
};
