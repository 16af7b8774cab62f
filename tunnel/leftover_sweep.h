#pragma once

#include "tunnel_record.h"
#include "wireguard_engine.h"

#include <QString>

// What a tunnel of this service can leave behind without a record that lists it (the record was
// lost or could not be read): the interface and its engine, the policy rules that lead into the
// interface's routing table, DNS written for the interface, and the firewall table.
namespace LeftoverSweep {

// Removes all of it; keepKillSwitch leaves the firewall table (a record says it blocks). True
// when anything was found. Never throws.
bool sweep(WireGuardEngine& engine, const QString& interfaceName, const TunnelRecordStore& store,
           bool keepKillSwitch);

} // namespace LeftoverSweep
