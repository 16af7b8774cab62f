#pragma once

#include "models/server_info.h"
#include "models/vpn_stage.h"
#include "models/vpn_traffic_stats.h"

#include <QString>

#include <variant>

// GCC 12 at -O2 reports moves of this variant as "maybe uninitialized" where a handler's
// emitter is inlined: a known false positive for std::variant of non-trivial alternatives.
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

// The connection as the user sees it. VpnError is a one-time notice: the handler that
// publishes it always publishes a resting state right after.
struct VpnInitial {
    bool operator==(const VpnInitial&) const = default;
};
struct VpnLoading {
    bool operator==(const VpnLoading&) const = default;
};
struct VpnDisconnected {
    bool operator==(const VpnDisconnected&) const = default;
};
// `serviceLost`: the tunnel service has stopped answering for a while; the tunnel (and its kill
// switch) stays as it was, but nothing can be asked or changed until the service is back.
struct VpnConnecting {
    ServerInfo server;
    VpnStage stage = VpnStage::preparing;
    bool serviceLost = false;
    bool operator==(const VpnConnecting&) const = default;
};
// `withoutDns`: the tunnel takes all traffic but neither its configuration nor the user names a
// DNS server, so names cannot be looked up.
struct VpnConnected {
    ServerInfo server;
    VpnTrafficStats stats; // stats.duration is the elapsed time since the connection was made
    bool serviceLost = false;
    bool withoutDns = false;
    VpnConnected copyWith(VpnTrafficStats newStats) const {
        return {server, newStats, serviceLost, withoutDns};
    }
    bool operator==(const VpnConnected&) const = default;
};
struct VpnDisconnecting {
    bool operator==(const VpnDisconnecting&) const = default;
};
// No tunnel, but the kill switch of the last full tunnel still holds every packet: a start, a
// switch or a recovery of the tunnel failed. Only the user's disconnect lifts it.
struct VpnBlocked {
    bool operator==(const VpnBlocked&) const = default;
};
struct VpnError {
    QString message;
    bool operator==(const VpnError&) const = default;
};

using VpnState = std::variant<VpnInitial, VpnLoading, VpnDisconnected, VpnConnecting, VpnConnected,
                              VpnDisconnecting, VpnError, VpnBlocked>;

#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ == 12
#pragma GCC diagnostic pop
#endif

// "VpnConnected", ... for log lines.
QString vpnStateName(const VpnState& state);

// The rules the holder decides for its readers.
// Something is starting or ending: the connect button waits.
bool vpnIsBusy(const VpnState& state);
// The server may be changed only while nothing is up or on the way.
bool vpnCanChangeServer(const VpnState& state);
// The tunnel service has stopped answering while a connection was up or on its way.
bool vpnServiceLost(const VpnState& state);
// The server being connected to or connected; null in every other state.
const ServerInfo* vpnServerOf(const VpnState& state);
