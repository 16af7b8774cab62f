#pragma once

#include "kill_switch_check.h"
#include "protection_facts.h"

#include <QJsonObject>

#include <optional>

// The report of the protection in force: the firewall, each address family, DNS, routes around
// the tunnel and the engine, each read from the system as it is at this moment. No tunnel and no
// firewall: the report says there is nothing to check.
class ProtectionReport {
public:
    QJsonObject build(const std::optional<ProtectionFacts>& facts);

private:
    KillSwitchCheck _killSwitch;
};
