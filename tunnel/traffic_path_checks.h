#pragma once

#include "protection_check.h"
#include "protection_facts.h"

#include <QHostAddress>

// Which way traffic takes now, from the kernel's own routing decisions: each address family
// through the tunnel or held by its firewall, and the main table's routes that lead around it.
namespace TrafficPathChecks {

// An address far outside any local network, to ask the routing where "the internet" is. Nothing
// is sent to it by these checks.
QHostAddress somewhereOutside(int family);

// killSwitchHolds: the firewall table is there and is exactly the plan, which blocks every family
// outside the tunnel.
ProtectionCheck family(const ProtectionFacts& facts, int family, bool killSwitchHolds);
// Gateway routes of the main table inside what the tunnel routes (the default route aside), as
// a local network's DHCP pushes them: more specific, they win over the tunnel's routes.
ProtectionCheck overriddenRoutes(const ProtectionFacts& facts, bool killSwitchHolds);

bool contains(const NetValues::IpPrefix& outer, const NetValues::IpPrefix& inner);

} // namespace TrafficPathChecks
