#pragma once

#include "tunnel_record.h"
#include "wg_quick_config.h"
#include "wireguard_engine.h"

// Brings the tunnel up from a checked configuration and takes it down again, keeping the record
// of every addition up to date as it goes.
class TunnelSetup {
public:
    TunnelSetup(QString interfaceName, WireGuardEngine& engine, const TunnelRecordStore& store);

    // On failure removes what it had added and throws TunnelError.
    TunnelRecord bringUp(const WgQuickConfig& config);
    // Removes exactly what the record lists, then the record. Never throws.
    void tearDown(const TunnelRecord& record);

private:
    struct RoutingPlan {
        QList<NetValues::IpPrefix> prefixes; // routed, longest first
        QList<int> families;                 // of the routed prefixes
        std::optional<quint32> policyTable;  // fwmark and table of policy routing
        std::optional<quint32> routeTable;   // where the routes go; none: main
    };

    static RoutingPlan planRouting(const WgQuickConfig& config);
    void applyConfiguration(const WgQuickConfig& config, const RoutingPlan& plan,
                            TunnelRecord& record);

    QString interfaceName;
    WireGuardEngine& engine;
    const TunnelRecordStore& store;
};
