#pragma once

#include "protection_facts.h"

#include <QHostAddress>
#include <QJsonObject>
#include <QLatin1StringView>
#include <QString>

#include <optional>

// Probes that must not get out while the tunnel's protection holds: UDP and ICMP to the
// server's address on the physical interface from an unmarked socket, a DNS query to the local
// network's resolver, and IPv6 when the tunnel carries none. Each goes with a hop limit of 2 at
// most and a payload of our own, so even a probe that gets out ends on the local segment.
//
// Whether a probe got out is known at once, without waiting for any answer: the kill switch
// drops in the output hook, which runs inside the sending call, and a packet dropped there
// fails that call with EPERM. A send that succeeds has passed every firewall on its way out and
// left; one without a route fails with ENETUNREACH and leaves nothing either. So the test never
// blocks the service for longer than its few route look-ups.
namespace LeakSelfTest {

struct Probe {
    QLatin1StringView name;
    QLatin1StringView outcome;
    QHostAddress target;
    QString reason;
    QJsonObject toJson() const;
};

QJsonObject run(const std::optional<ProtectionFacts>& facts);

// What a send's result says: sent, blocked by the firewall or by routing, or not tried.
QLatin1StringView outcomeOf(qint64 sendResult, int error);

} // namespace LeakSelfTest
