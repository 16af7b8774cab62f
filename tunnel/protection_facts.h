#pragma once

#include "kill_switch.h"
#include "net_values.h"
#include "wireguard_engine.h"

#include <QHostAddress>
#include <QList>
#include <QString>

#include <chrono>
#include <optional>

// What the protection report and the self-test need to know of the tunnel in place: what the
// service meant to set up. Whether it is in force is read from the system each time.
struct ProtectionFacts {
    QString interfaceName;
    // False when no tunnel is up and only the firewall holds (stage "blocked").
    bool tunnelUp = true;
    // The firewall the service planned; none for a split tunnel.
    std::optional<KillSwitch::Plan> killSwitch;
    // The table should be there although its plan is not known (a tunnel adopted after a
    // restart of the service).
    bool killSwitchUnplanned = false;
    WireGuardEngine::Kind engine = WireGuardEngine::Kind::Kernel;
    std::chrono::seconds staleHandshake{180};
    QList<NetValues::IpPrefix> routedPrefixes;
    QList<KillSwitch::Endpoint> endpoints;
    std::optional<quint32> engineMark;
    // How the tunnel's DNS servers were applied ("resolvectl", "resolvconf", "resolv.conf"), empty
    // when the configuration named none.
    QString dnsTool;
    QList<QHostAddress> tunnelDnsServers;
    // The servers the system asked before the tunnel, where they are known.
    QList<QHostAddress> resolversBefore;

    bool routesFamily(int family) const;
};
