#pragma once

#include "wireguard_engine.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// What a bring-up has added to the system, written before or right after each addition so that
// a tear-down - also by a restarted service after a crash - removes exactly that. The phase is
// saved before each step, so a restarted service knows whether the tunnel was complete.
struct TunnelRecord {
    enum class Phase { BringingUp, Up, TearingDown };

    struct Rule {
        enum class Kind { NotFwmark, SuppressMain };
        int family = 4;
        Kind kind = Kind::NotFwmark;
        quint32 table = 0;
        quint32 fwMark = 0;
        bool operator==(const Rule&) const = default;
    };

    Phase phase = Phase::BringingUp;
    QString interfaceName;
    WireGuardEngine::Kind engine = WireGuardEngine::Kind::Kernel;
    qint64 enginePid = 0;
    qint64 startedAtMs = 0;
    QList<Rule> rules;
    // The value of net.ipv4.conf.all.src_valid_mark before bring-up changed it.
    std::optional<QByteArray> srcValidMarkBefore;
    QString dnsTool; // "resolvectl", "resolvconf" or empty
    // The configuration's [Interface] lines without secrets (addresses, MTU, table, DNS), so
    // that a later run of the service can start a new engine for an adopted tunnel.
    QStringList settings;

    static QString phaseName(Phase phase);

    QJsonObject toJson() const;
    // Refuses a record that does not have exactly the expected shape. A record without a phase
    // was written before phases existed and counts as unfinished.
    static std::optional<TunnelRecord> fromJson(const QJsonObject& json, QString* error);
};

// The record file "tunnel.json" in the service's state folder, readable by root only.
class TunnelRecordStore {
public:
    explicit TunnelRecordStore(QString stateDir);

    // Throws TunnelError when the folder cannot be made private.
    void prepare() const;
    std::optional<TunnelRecord> load() const;
    // Throws TunnelError: bring-up must not go on without its record.
    void save(const TunnelRecord& record) const;
    void remove() const;
    QString path() const;

private:
    QString dir;
};
