#pragma once

#include "wireguard_engine.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <sys/types.h>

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

    // /etc/resolv.conf as it was before the tunnel wrote its own.
    struct SavedResolvConf {
        enum class Kind { Absent, File, Symlink };
        Kind kind = Kind::Absent;
        QByteArray content; // of a file
        QString target;     // of a symbolic link
        bool operator==(const SavedResolvConf&) const = default;
    };

    Phase phase = Phase::BringingUp;
    QString interfaceName;
    WireGuardEngine::Kind engine = WireGuardEngine::Kind::Kernel;
    qint64 enginePid = 0;
    qint64 startedAtMs = 0;
    QList<Rule> rules;
    // The value of net.ipv4.conf.all.src_valid_mark before bring-up changed it.
    std::optional<QByteArray> srcValidMarkBefore;
    // "resolvectl", "resolvconf", "resolv.conf" (the file written directly) or empty.
    QString dnsTool;
    std::optional<SavedResolvConf> resolvConfBefore; // with "resolv.conf"
    // The firewall table that blocks traffic outside the tunnel was (or was about to be) added.
    bool killSwitch = false;
    // The configuration's [Interface] lines without secrets (addresses, MTU, table, DNS), so
    // that a later run of the service can start a new engine for an adopted tunnel.
    QStringList settings;

    static QString phaseName(Phase phase);
    // The user whose tunnel this is; a record without one belongs to root.
    uid_t owner = 0;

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
    QString _dir;
};
