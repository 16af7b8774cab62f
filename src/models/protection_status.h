#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

// What the tunnel service reports of the protection in force: each check with its result and
// facts, read from the system at the moment it was asked.
struct ProtectionCheckResult {
    enum class Result { Ok, Notice, Failed };
    QString check; // killSwitch, ipv4, ipv6, dns, routes, engine, blocked
    Result result = Result::Ok;
    QJsonObject facts;
    bool operator==(const ProtectionCheckResult&) const = default;
};

struct ProtectionStatus {
    enum class State { Tunnel, Blocked, None };
    State state = State::None;
    QList<ProtectionCheckResult> checks;

    bool anyFailed() const;
    // A check of an unknown name or result is kept as it reads; an unknown result counts as
    // failed, so that nothing unexpected passes for good.
    static ProtectionStatus fromJson(const QJsonObject& report);
    bool operator==(const ProtectionStatus&) const = default;
};

// What the leak self-test found: each probe blocked (good), sent (a leak) or not made.
struct LeakProbeResult {
    enum class Outcome { Blocked, Sent, Skipped };
    QString probe; // udp, icmp, dns, ipv6
    Outcome outcome = Outcome::Skipped;
    QString target;
    bool operator==(const LeakProbeResult&) const = default;
};

struct LeakSelfTestResult {
    ProtectionStatus::State state = ProtectionStatus::State::None;
    QList<LeakProbeResult> probes;

    bool anyLeak() const;
    static LeakSelfTestResult fromJson(const QJsonObject& selfTest);
    bool operator==(const LeakSelfTestResult&) const = default;
};
