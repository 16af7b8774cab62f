/*
 * Plain value types for what can happen to the VPN connection, gathered in one std::variant so a
 * handler is chosen by the alternative it holds. Some carry a payload such as a server, a stage or
 * traffic counters, the others are bare signals. Comparing two variants needs equality on each
 * alternative, hence the defaulted operators.
 */
#pragma once

#include "models/server_info.h"
#include "models/vpn_stage.h"
#include "models/vpn_traffic_stats.h"

#include <variant>

struct VpnInitialized {
    bool operator==(const VpnInitialized&) const = default;
};
struct VpnAppResumed {
    bool operator==(const VpnAppResumed&) const = default;
};
struct VpnConnectRequested {
    ServerInfo server;
    bool operator==(const VpnConnectRequested&) const = default;
};
struct VpnDisconnectRequested {
    bool operator==(const VpnDisconnectRequested&) const = default;
};
struct VpnStageUpdated {
    VpnStage stage;
    bool operator==(const VpnStageUpdated&) const = default;
};
struct VpnTrafficUpdated {
    VpnTrafficStats stats;
    bool operator==(const VpnTrafficUpdated&) const = default;
};
// Carries no time, so the handler has to work out the elapsed time itself.
struct VpnDurationTicked {
    bool operator==(const VpnDurationTicked&) const = default;
};
// The tunnel service went away (false) or answers again (true).
struct VpnServiceAvailability {
    // A default-built event means the service answers; a loss has to be passed as false.
    bool available = true;
    bool operator==(const VpnServiceAvailability&) const = default;
};
// The tunnel service has been gone long enough to tell the user.
struct VpnServiceLostTooLong {
    bool operator==(const VpnServiceLostTooLong&) const = default;
};

using VpnEvent = std::variant<VpnInitialized, VpnAppResumed, VpnConnectRequested,
                              VpnDisconnectRequested, VpnStageUpdated, VpnTrafficUpdated,
                              VpnDurationTicked, VpnServiceAvailability, VpnServiceLostTooLong>;
