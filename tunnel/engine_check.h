#pragma once

#include "protection_check.h"
#include "protection_facts.h"

// The WireGuard engine as `wg` reports it now: which kind runs the interface, how long ago the
// server last answered with a handshake, and the bytes through the tunnel.
namespace EngineCheck {

ProtectionCheck check(const ProtectionFacts& facts, qint64 nowSeconds);

} // namespace EngineCheck
