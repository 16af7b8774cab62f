/*
 * True when at least one routed prefix is of the family; without prefixes, false.
 */
#include "protection_facts.h"

#include <algorithm>

bool ProtectionFacts::routesFamily(int family) const {
    return std::any_of(routedPrefixes.begin(), routedPrefixes.end(),
                       [family](const NetValues::IpPrefix& p) { return p.family() == family; });
}
