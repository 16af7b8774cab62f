#include "tunnel_controller.h"

#include "command_runner.h"
#include "tunnel_error.h"
#include "wg_quick_config.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTunnelController, "TunnelController")

namespace {
const QString stageDisconnected = QStringLiteral("disconnected");
const QString stageConnecting = QStringLiteral("connecting");
const QString stageConnected = QStringLiteral("connected");
const QString stageDisconnecting = QStringLiteral("disconnecting");
const QString stageError = QStringLiteral("error");
} // namespace

TunnelController::TunnelController(QString name, QString stateDir, QObject* parent)
    : QObject(parent), interfaceName(name), store(std::move(stateDir)), engine(name),
      setup(name, engine, store), sampler(name), currentStage(stageDisconnected) {
    connect(&engine, &WireGuardEngine::lost, this, &TunnelController::tunnelLost);
    connect(&sampler, &TrafficSampler::unreadable, this, [this] {
        // A slow `wg` on a busy machine is no reason to drop a tunnel whose interface is there.
        if (engine.interfaceExists() && ++unreadableSamples < 3) {
            qCWarning(lcTunnelController) << "⚠️ could not read the traffic counters";
            return;
        }
        tunnelLost();
    });
    connect(&sampler, &TrafficSampler::sampled, this, [this](const TrafficSample& sample) {
        unreadableSamples = 0;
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
        return;
    }
    engine.adopt(record->engine, record->enginePid);
    const bool alive =
        record->interfaceName == interfaceName && engine.interfaceExists() &&
        CommandRunner::run(QStringLiteral("wg"), {QStringLiteral("show"), interfaceName}).ok();
    if (!alive) {
        qCInfo(lcTunnelController) << "🧹 cleaning up after a tunnel of an earlier run";
        setup.tearDown(*record);
        record.reset();
        return;
    }
    qCInfo(lcTunnelController).noquote() << "✅ adopted the running tunnel" << interfaceName;
    currentStage = stageConnected;
    startSampling();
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

void TunnelController::start(const QString& configText) {
    const WgQuickParseResult parsed = parseWgQuickConfig(configText);
    if (!parsed.config)
        throw TunnelError(QStringLiteral("the configuration was refused: ") + parsed.error,
                          TunnelFailure::ConfigRefused);
    if (record)
        stop();
    if (engine.interfaceExists())
        throw TunnelError(QStringLiteral("the interface %1 exists but was not made by this "
                                         "service; remove it first")
                              .arg(interfaceName));
    qCInfo(lcTunnelController) << "▶️ bringing the tunnel up";
    setStage(stageConnecting);
    try {
        record = setup.bringUp(*parsed.config);
    } catch (const TunnelError&) {
        setStage(stageDisconnected);
        throw;
    }
    setStage(stageConnected);
    startSampling();
}

void TunnelController::stop() {
    if (!record) {
        setStage(stageDisconnected);
        return;
    }
    qCInfo(lcTunnelController) << "⏹️ taking the tunnel down";
    sampler.stop();
    setStage(stageDisconnecting);
    setup.tearDown(*record);
    record.reset();
    setStage(stageDisconnected);
}

void TunnelController::tunnelLost() {
    if (!record)
        return;
    qCWarning(lcTunnelController) << "❌ the tunnel went away; cleaning up";
    sampler.stop();
    setStage(stageError);
    setup.tearDown(*record);
    record.reset();
    setStage(stageDisconnected);
}

void TunnelController::startSampling() {
    sampler.start(record->startedAtMs);
}

void TunnelController::setStage(const QString& stage) {
    if (stage == currentStage)
        return;
    currentStage = stage;
    qCInfo(lcTunnelController).noquote() << "📡 stage" << stage;
    emit stageChanged(stage);
}
