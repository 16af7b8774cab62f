/*
 * Turns the tunnel service's JSON protection report and leak self-test into typed records, and
 * sums each up in one yes-or-no answer. Both parsers read the state through the same helper, then
 * walk an array, dropping entries without a name and keeping the rest in order. A missing or
 * mistyped member throws nothing; it reads as an empty value and takes its field's fallback. The
 * fallbacks differ: an unknown check result becomes Failed, an unknown probe outcome Skipped.
 */
#include "models/protection_status.h"

#include "tunnel_wire.h"

#include <QJsonArray>

#include <algorithm>

namespace Field = TunnelWire::Field;

namespace {

ProtectionStatus::State stateOf(const QJsonObject& object) {
    const QString state = object.value(Field::state).toString();
    if (state == TunnelWire::Protection::tunnel)
        return ProtectionStatus::State::Tunnel;
    if (state == TunnelWire::Protection::blocked)
        return ProtectionStatus::State::Blocked;
    return ProtectionStatus::State::None;
}

} // namespace

// False for an empty list too, so a report without checks does not count as failed; a Notice does
// not either.
bool ProtectionStatus::anyFailed() const {
    return std::any_of(checks.begin(), checks.end(), [](const ProtectionCheckResult& check) {
        return check.result == ProtectionCheckResult::Result::Failed;
    });
}

ProtectionStatus ProtectionStatus::fromJson(const QJsonObject& report) {
    ProtectionStatus status;
    status.state = stateOf(report);
    for (const QJsonValue& value : report.value(Field::checks).toArray()) {
        const QJsonObject object = value.toObject();
        ProtectionCheckResult check;
        check.check = object.value(Field::check).toString();
        if (check.check.isEmpty())
            continue;
        const QString result = object.value(Field::result).toString();
        check.result = result == TunnelWire::Result::ok ? ProtectionCheckResult::Result::Ok
                       : result == TunnelWire::Result::notice
                           ? ProtectionCheckResult::Result::Notice
                           : ProtectionCheckResult::Result::Failed;
        // The whole entry is kept, name and result included, so comparing two statuses also
        // compares members this parser does not know.
        check.facts = object;
        status.checks.append(check);
    }
    return status;
}

// Skipped probes do not count: false can also mean that no probe was made.
bool LeakSelfTestResult::anyLeak() const {
    return std::any_of(probes.begin(), probes.end(), [](const LeakProbeResult& probe) {
        return probe.outcome == LeakProbeResult::Outcome::Sent;
    });
}

LeakSelfTestResult LeakSelfTestResult::fromJson(const QJsonObject& selfTest) {
    LeakSelfTestResult result;
    result.state = stateOf(selfTest);
    for (const QJsonValue& value : selfTest.value(Field::probes).toArray()) {
        const QJsonObject object = value.toObject();
        LeakProbeResult probe;
        probe.probe = object.value(Field::probe).toString();
        if (probe.probe.isEmpty())
            continue;
        const QString outcome = object.value(Field::outcome).toString();
        probe.outcome = outcome == TunnelWire::Outcome::blocked ? LeakProbeResult::Outcome::Blocked
                        : outcome == TunnelWire::Outcome::sent  ? LeakProbeResult::Outcome::Sent
                                                                : LeakProbeResult::Outcome::Skipped;
        probe.target = object.value(Field::target).toString();
        result.probes.append(probe);
    }
    return result;
}
