/*
 * Runs the checks on the given facts and gathers their outcomes into one JSON report. The firewall
 * is checked first, since whether it holds is an input to the family, DNS and route checks.
 */
#include "protection_report.h"

#include "dns_check.h"
#include "engine_check.h"
#include "traffic_path_checks.h"
#include "tunnel_wire.h"

#include <QDateTime>
#include <QJsonArray>

namespace Field = TunnelWire::Field;
using Result = ProtectionCheck::Result;

QJsonObject ProtectionReport::build(const std::optional<ProtectionFacts>& facts) {
    if (!facts)
        return {{Field::state, QString(TunnelWire::Protection::none)},
                {Field::checks, QJsonArray()}};
    QList<ProtectionCheck> checks;
    const ProtectionCheck killSwitch = _killSwitch.check(*facts);
    // An Ok result counts only together with a known plan: for facts without one, the later checks
    // are told that no firewall holds.
    const bool holds = killSwitch.result == Result::Ok && facts->killSwitch;
    if (!facts->tunnelUp) {
        // Only the problem "missing" means that the table is gone; another finding leaves this
        // line Ok and is carried by the firewall's own line, added next.
        const bool present = killSwitch.facts.value(Field::problem).toString() != u"missing";
        checks.append({TunnelWire::Check::blocked,
                       present ? Result::Ok : Result::Failed,
                       present ? QStringLiteral("no tunnel; the firewall holds every packet")
                               : QStringLiteral("no tunnel and no firewall: nothing is held"),
                       {}});
    }
    checks.append(killSwitch);
    checks.append(TrafficPathChecks::family(*facts, 4, holds));
    checks.append(TrafficPathChecks::family(*facts, 6, holds));
    if (facts->tunnelUp) {
        checks.append(DnsCheck::check(*facts, holds));
        checks.append(TrafficPathChecks::overriddenRoutes(*facts, holds));
        checks.append(EngineCheck::check(*facts, QDateTime::currentSecsSinceEpoch()));
    }
    QJsonArray list;
    for (const ProtectionCheck& check : std::as_const(checks))
        list.append(check.toJson());
    return {{Field::state, QString(facts->tunnelUp ? TunnelWire::Protection::tunnel
                                                   : TunnelWire::Protection::blocked)},
            {Field::checks, list}};
}
