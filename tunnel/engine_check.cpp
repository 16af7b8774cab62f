/*
 * Judges a WireGuard interface by one reading of its status. An unreadable interface is Failed, a
 * missing or old handshake a Notice, and a recent one Ok. The facts are filled in along the way,
 * so an early return carries those known up to that point.
 */
#include "engine_check.h"

#include "engine_status.h"
#include "tunnel_wire.h"

namespace EngineCheck {

namespace Field = TunnelWire::Field;
using Result = ProtectionCheck::Result;

ProtectionCheck check(const ProtectionFacts& facts, qint64 nowSeconds) {
    ProtectionCheck check{TunnelWire::Check::engine, Result::Ok, {}, {}};
    const QString kind = facts.engine == WireGuardEngine::Kind::Userspace
                             ? QStringLiteral("userspace")
                             : QStringLiteral("kernel");
    check.facts.insert(Field::kind, kind);
    const std::optional<EngineStatus> status = EngineStatus::read(facts.interfaceName);
    // The handshake and the byte counts come from the same reading, so they describe one moment;
    // both are empty when it failed.
    const std::optional<qint64> latestRead =
        status ? std::optional(status->latestHandshake()) : std::nullopt;
    const std::optional<std::pair<qint64, qint64>> bytesRead =
        status ? std::optional(std::pair(status->received(), status->sent())) : std::nullopt;
    if (!latestRead || !bytesRead) {
        check.result = Result::Failed;
        check.reason = QStringLiteral("the %1 engine's interface %2 cannot be read")
                           .arg(kind, facts.interfaceName);
        return check;
    }
    const qint64 latest = latestRead.value_or(0);
    const auto [received, sent] = bytesRead.value_or(std::pair<qint64, qint64>{});
    // A double holds whole numbers exactly up to 2^53, far above usual byte counts.
    check.facts.insert(Field::received, double(received));
    check.facts.insert(Field::sent, double(sent));
    const QString traffic = QStringLiteral("%1 bytes received, %2 sent").arg(received).arg(sent);
    // latestHandshake() gives 0 when there are no peers or none has shaken hands. It must be
    // caught here, or the age below would be counted from 1970.
    if (latest == 0) {
        check.result = Result::Notice;
        check.reason =
            QStringLiteral("%1 engine, no handshake with the server yet; %2").arg(kind, traffic);
        return check;
    }
    // If the clock was set back, the handshake can lie ahead of now: 100 - 103 would be -3 and is
    // shown as 0.
    const qint64 age = std::max<qint64>(0, nowSeconds - latest);
    check.facts.insert(Field::handshakeAge, double(age));
    // An age equal to the limit still counts as fresh.
    if (age > facts.staleHandshake.count()) {
        check.result = Result::Notice;
        check.reason = QStringLiteral("%1 engine, the server's last handshake was %2 s ago; %3")
                           .arg(kind)
                           .arg(age)
                           .arg(traffic);
        return check;
    }
    check.reason =
        QStringLiteral("%1 engine, last handshake %2 s ago; %3").arg(kind).arg(age).arg(traffic);
    return check;
}

} // namespace EngineCheck
