#pragma once

#include "endpoint_resolver.h"
#include "protection_facts.h"
#include "traffic_sampler.h"
#include "tunnel_error.h"
#include "tunnel_health.h"
#include "tunnel_record.h"
#include "tunnel_setup.h"
#include "wg_quick_config.h"
#include "wireguard_engine.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

// The one tunnel this service owns: its stage, bring-up and tear-down, the traffic reports
// while it is up, a new engine when the engine ends, and a tunnel found again after a restart.
// Operations run to completion one at a time, so no two can interleave; only the look-up of a
// start's server names runs beside them, on other threads.
//
// Stages: "connecting" until the server's first handshake, then "connected"; "reconnect" while
// the engine is being started again or the last handshake is older than the stale time;
// "disconnecting" and "disconnected" for the user's stop; "blocked" when a full tunnel failed
// after it had protected traffic (a switch, a recovery, an attempt nobody waits for any more):
// no tunnel, and the firewall table keeps every packet in until the user's stop. Only that stop
// (or a failed first bring-up) lifts a full tunnel's firewall: while reconnecting, routes and
// firewall stay and traffic stays blocked.
class TunnelController : public QObject {
    Q_OBJECT
public:
    // Called once a start has finished: nothing on success, else why it failed.
    using StartDone = std::function<void(const std::optional<TunnelError>& failure)>;
    // Whether a user still has a connection to the service.
    using UserConnected = std::function<bool(uid_t uid)>;

    TunnelController(QString interfaceName, QString stateDir, std::chrono::seconds staleHandshake,
                     QObject* parent = nullptr);

    // Prepares the state folder and adopts a complete tunnel of an earlier run, or removes
    // whatever an unfinished one left.
    void recover();
    // Throws TunnelError when the engine cannot run or the interface is not ours.
    void initialize(const QString& requestedInterface);
    // Throws TunnelError when the configuration is refused; otherwise looks the servers' names
    // up, replaces the tunnel that is up and calls `done`, maybe before returning. A failure
    // leaves nothing behind but the firewall table of a full tunnel that protected traffic
    // before (stage "blocked"). A start still looking names up is replaced by a newer one. The
    // tunnel belongs to `owner`; only root may set Table, FwMark and public addresses.
    // allowLan keeps the local network reachable beside a full tunnel; userDns are the user's
    // own DNS servers, used when the configuration names none.
    void start(const QString& configText, uid_t owner, bool allowLan,
               const QList<QHostAddress>& userDns, StartDone done);
    // Also gives up a start still looking names up, and lifts a block.
    void stop();
    // Consulted when an attempt may have lost its last client.
    void setUserConnected(UserConnected userConnected) {
        _userConnected = std::move(userConnected);
    }
    // A client went away: an attempt whose owner has no connection left gets the handshake wait
    // its client would have given it.
    void clientLeft();
    // Reads the server's last handshake at once.
    void recheck();
    // Stops watching and leaves tunnel, firewall and record for the next run of the service to
    // adopt (a restart or an upgrade).
    void leaveInPlace();
    // Removes a tunnel left by an earlier run, whatever its phase. False when there was none.
    bool tearDownLeftovers();
    QString stage() const { return _currentStage; }
    // A tunnel, a block or a start under way: someone's, whom the others may not disturb.
    bool hasTunnel() const { return _record.has_value() || _pending.has_value(); }
    // The user of the tunnel that is up (or of the start under way when none is), or of the last
    // one: its stage and traffic are theirs.
    std::optional<uid_t> owner() const {
        return !_record && _pending ? std::optional(_pending->owner) : _tunnelOwner;
    }
    // What the protection report and the self-test check; none without a tunnel or a block.
    std::optional<ProtectionFacts> protectionFacts() const;

signals:
    void stageChanged(const QString& stage);
    void trafficSampled(const TrafficSample& sample);

private:
    struct PendingStart {
        WgQuickConfig config;
        uid_t owner = 0;
        bool allowLan = true;
        QList<QHostAddress> userDns;
        StartDone done;
        std::unique_ptr<EndpointResolver> resolver;
    };

    void resolved(const QHash<QString, QHostAddress>& addresses, const QString& failure);
    void bringUpReplacing(const PendingStart& start);
    void cancelPending(const QString& why);
    // The tunnel that is up, or the block, ends: for good (the user's stop), keeping the block of
    // a tunnel that protected traffic (a failure), or for a replacement that follows at once.
    enum class Ending { Stopped, Failed, Replaced };
    void takeDown(Ending ending);
    // The record left is a block: keep it (and its table, made again with the engine's mark when
    // it is gone) when it holds, else lift it.
    void holdBlock(std::optional<quint32> engineMark = std::nullopt);
    bool holdsBlock() const;
    void abandonedAttemptExpired();
    void setStage(const QString& stage);
    void watch();
    void unwatch();
    void engineLost();
    void restartEngine();
    // What the adoption needs to find of a tunnel: empty when all of it is there.
    QString missingPart(const TunnelRecord& found) const;

    QString _interfaceName;
    TunnelRecordStore _store;
    WireGuardEngine _engine;
    TunnelSetup _setup;
    TrafficSampler _sampler;
    TunnelHealth _health;
    std::optional<TunnelRecord> _record;
    // Held in memory only, for a new engine; it holds the private key.
    std::optional<WgQuickConfig> _config;
    std::optional<uid_t> _tunnelOwner;
    QString _currentStage;
    bool _answeredOnce = false;
    QElapsedTimer _sinceStartRequest; // for the step times
    std::optional<PendingStart> _pending;
    UserConnected _userConnected;
    QTimer _abandonedTimer;
    QTimer _restartTimer;
    int _failedRestarts = 0;
};
