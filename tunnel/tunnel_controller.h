#pragma once

#include "protection_facts.h"
#include "traffic_sampler.h"
#include "tunnel_health.h"
#include "tunnel_record.h"
#include "tunnel_setup.h"
#include "wg_quick_config.h"
#include "wireguard_engine.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

// The one tunnel this service owns: its stage, bring-up and tear-down, the traffic reports
// while it is up, a new engine when the engine ends, and a tunnel found again after a restart.
// Operations run to completion one at a time, so no two can interleave.
//
// Stages: "connecting" until the server's first handshake, then "connected"; "reconnect" while
// the engine is being started again or the last handshake is older than the stale time;
// "disconnecting" and "disconnected" for the user's stop. Only the user's stop (or a failed
// bring-up) takes the tunnel down: while reconnecting, routes and firewall stay and traffic
// stays blocked.
class TunnelController : public QObject {
    Q_OBJECT
public:
    TunnelController(QString interfaceName, QString stateDir, std::chrono::seconds staleHandshake,
                     QObject* parent = nullptr);

    // Prepares the state folder and adopts a complete tunnel of an earlier run, or removes
    // whatever an unfinished one left.
    void recover();
    // Throws TunnelError when the engine cannot run or the interface is not ours.
    void initialize(const QString& requestedInterface);
    // Throws TunnelError; nothing is left behind after a refusal or a failed bring-up. The
    // tunnel belongs to `owner`; only root may set Table and FwMark. allowLan keeps the local
    // network reachable beside a full tunnel.
    void start(const QString& configText, uid_t owner, bool allowLan = true);
    void stop();
    // Reads the server's last handshake at once.
    void recheck();
    // Stops watching and leaves tunnel, firewall and record for the next run of the service to
    // adopt (a restart or an upgrade).
    void leaveInPlace();
    // Removes a tunnel left by an earlier run, whatever its phase. False when there was none.
    bool tearDownLeftovers();
    QString stage() const { return _currentStage; }
    bool hasTunnel() const { return _record.has_value(); }
    // The user of the tunnel that is up, or of the last one: its stage and traffic are theirs.
    std::optional<uid_t> owner() const { return _tunnelOwner; }
    // What the protection report and the self-test check; none without a tunnel or a block.
    std::optional<ProtectionFacts> protectionFacts() const;

signals:
    void stageChanged(const QString& stage);
    void trafficSampled(const TrafficSample& sample);

private:
    void takeDown(bool keepKillSwitch);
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
    QTimer _restartTimer;
    int _failedRestarts = 0;
};
