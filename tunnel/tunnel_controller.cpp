#include "tunnel_controller.h"

#include "command_runner.h"
#include "dns_setup.h"
#include "kill_switch.h"
#include "routing_setup.h"
#include "running_config.h"
#include "tunnel_error.h"
#include "tunnel_wire.h"

#include <QFile>
#include <QLoggingCategory>

#include <algorithm>

Q_LOGGING_CATEGORY(lcTunnelController, "TunnelController")

namespace {
const QString stageDisconnected = TunnelWire::Stage::disconnected;
const QString stageConnecting = TunnelWire::Stage::connecting;
const QString stageConnected = TunnelWire::Stage::connected;
const QString stageReconnect = TunnelWire::Stage::reconnect;
const QString stageDisconnecting = TunnelWire::Stage::disconnecting;

constexpr int firstRestartDelayMs = 500;
constexpr int longestRestartDelayMs = 10000;
} // namespace

TunnelController::TunnelController(QString name, QString stateDir,
                                   std::chrono::seconds staleHandshake, QObject* parent)
    : QObject(parent), interfaceName(name), store(std::move(stateDir)), engine(name),
      setup(name, engine, store), sampler(name), health(name, staleHandshake),
      currentStage(stageDisconnected) {
    restartTimer.setSingleShot(true);
    connect(&restartTimer, &QTimer::timeout, this, &TunnelController::restartEngine);
    connect(&engine, &WireGuardEngine::lost, this, &TunnelController::engineLost);
    connect(&health, &TunnelHealth::interfaceGone, this, &TunnelController::engineLost);
    connect(&health, &TunnelHealth::answered, this, [this] {
        answeredOnce = true;
        setStage(stageConnected);
    });
    connect(&health, &TunnelHealth::silent, this,
            [this] { setStage(answeredOnce ? stageReconnect : stageConnecting); });
    connect(&sampler, &TrafficSampler::unreadable, this, [this] {
        if (!engine.interfaceExists())
            engineLost();
        else // a slow `wg` on a busy machine is no reason to give up a tunnel
            qCWarning(lcTunnelController) << "⚠️ could not read the traffic counters";
    });
    connect(&sampler, &TrafficSampler::sampled, this, [this](const TrafficSample& sample) {
        // Received bytes follow a handshake: no need to wait for the next regular reading.
        if (sample.totalDownload > 0 && !health.answering())
            health.recheck();
        emit trafficSampled(sample);
    });
}

void TunnelController::recover() {
    store.prepare();
    const bool recordFileExists = QFile::exists(store.path());
    record = store.load();
    if (!record) {
        if (recordFileExists) {
            qCWarning(lcTunnelController) << "⚠️ dropping an unreadable tunnel record";
            store.remove();
        }
        // A firewall table without a tunnel (a crash while one tunnel handed over to the next)
        // would keep the machine offline with nothing left to lift it.
        if (KillSwitch::isInPlace()) {
            qCWarning(lcTunnelController) << "🧹 lifting a kill switch that no tunnel owns";
            KillSwitch::lift();
        }
        return;
    }
    engine.adopt(record->engine, record->enginePid);
    if (const QString missing = missingPart(*record); !missing.isEmpty()) {
        qCInfo(lcTunnelController).noquote()
            << "🧹 removing a tunnel of an earlier run:" << missing;
        setup.tearDown(*record);
        record.reset();
        return;
    }
    tunnelOwner = record->owner;
    qCInfo(lcTunnelController).noquote() << "✅ adopted the running tunnel" << interfaceName;
    config = RunningConfig::read(interfaceName, record->settings);
    if (!config)
        qCWarning(lcTunnelController)
            << "⚠️ no new engine can be started for the adopted tunnel";
    answeredOnce = true;
    currentStage = stageReconnect;
    watch();
    health.recheck();
}

QString TunnelController::missingPart(const TunnelRecord& found) const {
    if (found.phase != TunnelRecord::Phase::Up)
        return QStringLiteral("it was %1").arg(TunnelRecord::phaseName(found.phase));
    if (found.interfaceName != interfaceName)
        return QStringLiteral("another interface");
    if (!engine.interfaceExists() ||
        !CommandRunner::run(QStringLiteral("wg"), {QStringLiteral("show"), interfaceName}).ok())
        return QStringLiteral("the interface is gone");
    if (!RoutingSetup::rulesPresent(found.rules))
        return QStringLiteral("routing rules are gone");
    if (found.killSwitch && !KillSwitch::isInPlace())
        return QStringLiteral("the firewall table is gone");
    if (!DnsSetup::isApplied(found))
        return QStringLiteral("the DNS settings are gone");
    return {};
}

void TunnelController::initialize(const QString& requestedInterface) {
    if (requestedInterface != interfaceName)
        throw TunnelError(QStringLiteral("this tunnel service manages the interface %1, not %2")
                              .arg(interfaceName, requestedInterface.left(64)),
                          TunnelFailure::BadRequest);
    if (const QString missing = WireGuardEngine::missingTools(); !missing.isEmpty())
        throw TunnelError(
            QStringLiteral("the tunnel service cannot run WireGuard: %1 not found").arg(missing),
            TunnelFailure::Engine);
}

void TunnelController::start(const QString& configText, uid_t owner, bool allowLan) {
    WgQuickParseResult parsed = parseWgQuickConfig(configText, {.routingKeys = owner == 0});
    if (!parsed.config)
        throw TunnelError(QStringLiteral("the configuration was refused: ") + parsed.error,
                          TunnelFailure::ConfigRefused);
    // A tunnel replaced by another keeps its firewall until the new one's is in place: nothing
    // leaves in the clear in between.
    const bool killSwitchKept = record && record->killSwitch;
    if (record)
        takeDown(killSwitchKept);
    if (engine.interfaceExists()) {
        if (killSwitchKept)
            KillSwitch::lift();
        throw TunnelError(QStringLiteral("the interface %1 exists but was not made by this "
                                         "service; remove it first")
                              .arg(interfaceName));
    }
    qCInfo(lcTunnelController) << "▶️ bringing the tunnel up for uid" << owner;
    tunnelOwner = owner;
    setStage(stageConnecting);
    try {
        record = setup.bringUp(*parsed.config, allowLan, killSwitchKept);
        record->owner = owner;
        store.save(*record);
    } catch (const TunnelError&) {
        if (record) {
            setup.tearDown(*record);
            record.reset();
        }
        setStage(stageDisconnected);
        throw;
    }
    config = std::move(parsed.config);
    answeredOnce = false;
    watch();
}

void TunnelController::stop() {
    takeDown(false);
}

void TunnelController::takeDown(bool keepKillSwitch) {
    unwatch();
    config.reset();
    if (!record) {
        setStage(stageDisconnected);
        return;
    }
    qCInfo(lcTunnelController) << "⏹️ taking the tunnel down";
    setStage(stageDisconnecting);
    setup.tearDown(*record, keepKillSwitch);
    record.reset();
    setStage(stageDisconnected);
}

void TunnelController::recheck() {
    if (record)
        health.recheck();
}

void TunnelController::leaveInPlace() {
    unwatch();
    if (record)
        qCInfo(lcTunnelController).noquote()
            << "⏸️ leaving" << interfaceName << "up for the next run of the service";
}

bool TunnelController::tearDownLeftovers() {
    store.prepare();
    const bool recordFileExists = QFile::exists(store.path());
    const std::optional<TunnelRecord> found = store.load();
    if (!found) {
        store.remove();
        return recordFileExists;
    }
    engine.adopt(found->engine, found->enginePid);
    setup.tearDown(*found);
    return true;
}

void TunnelController::watch() {
    sampler.start(record->startedAtMs);
    health.watch();
}

void TunnelController::unwatch() {
    restartTimer.stop();
    sampler.stop();
    health.stop();
}

void TunnelController::engineLost() {
    if (!record || restartTimer.isActive())
        return;
    qCWarning(lcTunnelController) << "❌ the engine ended; starting a new one, traffic stays "
                                     "blocked meanwhile";
    unwatch();
    setStage(stageReconnect);
    failedRestarts = 0;
    restartEngine();
}

void TunnelController::restartEngine() {
    if (!record)
        return;
    if (!config) {
        qCWarning(lcTunnelController) << "❌ the configuration of the adopted tunnel is not "
                                         "known; it stays blocked until disconnected";
        return;
    }
    try {
        setup.restartEngine(*config, *record);
    } catch (const TunnelError& error) {
        const int delay =
            std::min(firstRestartDelayMs << std::min(failedRestarts, 5), longestRestartDelayMs);
        ++failedRestarts;
        qCWarning(lcTunnelController).noquote()
            << "⚠️ the new engine failed:" << error.message() << "- trying again in" << delay
            << "ms";
        restartTimer.start(delay);
        return;
    }
    failedRestarts = 0;
    watch();
}

void TunnelController::setStage(const QString& stage) {
    if (stage == currentStage)
        return;
    currentStage = stage;
    qCInfo(lcTunnelController).noquote() << "📡 stage" << stage;
    emit stageChanged(stage);
}
