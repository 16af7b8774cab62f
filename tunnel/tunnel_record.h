#pragma once

#include "net_values.h"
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
    // Blocked: no tunnel, only the firewall table of a full tunnel that failed, holding every
    // packet until the user's stop.
    enum class Phase { BringingUp, Up, TearingDown, Blocked };

    // One policy rule: "not fwmark M lookup T", "lookup main suppress_prefixlength 0",
    // "fwmark M lookup main", "to P lookup T" or "to P lookup main suppress_prefixlength 0".
    struct Rule {
        enum class Kind { NotFwmark, SuppressMain, MarkedToMain, ToTable, ToMainSuppressed };
        int family = 4;
        Kind kind = Kind::NotFwmark;
        quint32 table = 0;
        quint32 fwMark = 0;
        std::optional<NetValues::IpPrefix> to; // ToTable and ToMainSuppressed only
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
    // A failure keeps the firewall table (the Blocked phase) instead of lifting it: a full tunnel
    // whose server had answered was protecting traffic, or this tunnel replaces one that was.
    bool killSwitchHolds = false;
    // The configuration's [Interface] lines without secrets (addresses, MTU, table, DNS), so
    // that a later run of the service can start a new engine for an adopted tunnel.
    QStringList settings;

    static QString phaseName(Phase phase);
    static QString ruleKindName(Rule::Kind kind);
    // The user whose tunnel this is; a record without one belongs to root.
    uid_t owner = 0;

    // What stays of this record when its tunnel goes and its firewall table stays.
    TunnelRecord blockedRemainder() const;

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

    // Copies of what bring-up changed in the system as it was before - /etc/resolv.conf, the
    // src_valid_mark switch - beside the record, so that they can be put back even when the
    // record is lost. Saving throws TunnelError.
    void saveResolvConfBackup(const TunnelRecord::SavedResolvConf& original) const;
    std::optional<TunnelRecord::SavedResolvConf> loadResolvConfBackup() const;
    void saveSrcValidMarkBackup(const QByteArray& original) const;
    std::optional<QByteArray> loadSrcValidMarkBackup() const;
    void removeBackups() const;

private:
    QString _dir;
};
