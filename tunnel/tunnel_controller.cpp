#include "tunnel_controller.h"

#include "command_runner.h"
#include "dns_check.h"
#include "dns_setup.h"
#include "kill_switch.h"
#include "local_addresses.h"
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
    : QObject(parent), _interfaceName(name), _store(std::move(stateDir)), _engine(name),
      _setup(name, _engine, _store), _sampler(name), _health(name, staleHandshake),
      _currentStage(stageDisconnected) {
    _restartTimer.setSingleShot(true);
    connect(&_restartTimer, &QTimer::timeout, this, &TunnelController::restartEngine);
    connect(&_engine, &WireGuardEngine::lost, this, &TunnelController::engineLost);
    connect(&_health, &TunnelHealth::interfaceGone, this, &TunnelController::engineLost);
    connect(&_health, &TunnelHealth::answered, this, [this] {
        _answeredOnce = true;
        setStage(stageConnected);
    });
    connect(&_health, &TunnelHealth::silent, this,
            [this] { setStage(_answeredOnce ? stageReconnect : stageConnecting); });
    connect(&_sampler, &TrafficSampler::unreadable, this, [this] {
        if (!_engine.interfaceExists())
            engineLost();
        else // a slow `wg` on a busy machine is no reason to give up a tunnel
            qCWarning(lcTunnelController) << "⚠️ could not read the traffic counters";
    });
    connect(&_sampler, &TrafficSampler::sampled, this, [this](const TrafficSample& sample) {
        // Received bytes follow a handshake: no need to wait for the next regular reading.
        if (sample.totalDownload > 0 && !_health.answering())
            _health.recheck();
        emit trafficSampled(sample);
    });
}

void TunnelController::recover() {
    _store.prepare();
    const bool recordFileExists = QFile::exists(_store.path());
    _record = _store.load();
    if (!_record) {
        if (recordFileExists) {
            qCWarning(lcTunnelController) << "⚠️ dropping an unreadable tunnel record";
            _store.remove();
        }
        // A firewall table without a tunnel (a crash while one tunnel handed over to the next)
        // would keep the machine offline with nothing left to lift it.
        if (KillSwitch::isInPlace()) {
            qCWarning(lcTunnelController) << "🧹 lifting a kill switch that no tunnel owns";
            KillSwitch::lift();
        }
        return;
    }
    _engine.adopt(_record->engine, _record->enginePid);
    if (const QString missing = missingPart(*_record); !missing.isEmpty()) {
        qCInfo(lcTunnelController).noquote()
            << "🧹 removing a tunnel of an earlier run:" << missing;
        _setup.tearDown(*_record);
        _record.reset();
        return;
    }
    _tunnelOwner = _record->owner;
    qCInfo(lcTunnelController).noquote() << "✅ adopted the running tunnel" << _interfaceName;
    _config = RunningConfig::read(_interfaceName, _record->settings);
    if (!_config)
        qCWarning(lcTunnelController)
            << "⚠️ no new engine can be started for the adopted tunnel";
    _answeredOnce = true;
    _currentStage = stageReconnect;
    watch();
    _health.recheck();
}

QString TunnelController::missingPart(const TunnelRecord& found) const {
    if (found.phase != TunnelRecord::Phase::Up)
        return QStringLiteral("it was %1").arg(TunnelRecord::phaseName(found.phase));
    if (found.interfaceName != _interfaceName)
        return QStringLiteral("another interface");
    if (!_engine.interfaceExists() ||
        !CommandRunner::run(QStringLiteral("wg"), {QStringLiteral("show"), _interfaceName}).ok())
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
    if (requestedInterface != _interfaceName)
        throw TunnelError(QStringLiteral("this tunnel service manages the interface %1, not %2")
                              .arg(_interfaceName, requestedInterface.left(64)),
                          TunnelFailure::BadRequest);
    if (const QString missing = WireGuardEngine::missingTools(); !missing.isEmpty())
        throw TunnelError(
            QStringLiteral("the tunnel service cannot run WireGuard: %1 not found").arg(missing),
            TunnelFailure::Engine);
}

void TunnelController::start(const QString& configText, uid_t owner, bool allowLan) {
    const bool byRoot = owner == 0;
    WgQuickParseResult parsed =
        parseWgQuickConfig(configText, {.routingKeys = byRoot, .anyAddress = byRoot});
    if (!parsed.config)
        throw TunnelError(QStringLiteral("the configuration was refused: ") + parsed.error,
                          TunnelFailure::ConfigRefused);
    // A member's tunnel taking an address another interface holds would receive what local
    // programs send to it.
    if (const QString held =
            LocalAddresses::heldElsewhere(parsed.config->addresses, _interfaceName);
        !byRoot && !held.isEmpty())
        throw TunnelError(QStringLiteral("the configuration was refused: the address %1 belongs "
                                         "to another interface of this machine")
                              .arg(held),
                          TunnelFailure::ConfigRefused);
    // A tunnel replaced by another keeps its firewall until the new one's is in place: nothing
    // leaves in the clear in between.
    const bool killSwitchKept = _record && _record->killSwitch;
    if (_record)
        takeDown(killSwitchKept);
    if (_engine.interfaceExists()) {
        if (killSwitchKept)
            KillSwitch::lift();
        throw TunnelError(QStringLiteral("the interface %1 exists but was not made by this "
                                         "service; remove it first")
                              .arg(_interfaceName));
    }
    qCInfo(lcTunnelController) << "▶️ bringing the tunnel up for uid" << owner;
    _tunnelOwner = owner;
    setStage(stageConnecting);
    try {
        _record = _setup.bringUp(*parsed.config, allowLan, killSwitchKept);
        _record->owner = owner;
        _store.save(*_record);
    } catch (const TunnelError&) {
        if (_record) {
            _setup.tearDown(*_record);
            _record.reset();
        }
        setStage(stageDisconnected);
        throw;
    }
    _config = std::move(parsed.config);
    _answeredOnce = false;
    watch();
}

void TunnelController::stop() {
    takeDown(false);
}

void TunnelController::takeDown(bool keepKillSwitch) {
    unwatch();
    _config.reset();
    if (!_record) {
        setStage(stageDisconnected);
        return;
    }
    qCInfo(lcTunnelController) << "⏹️ taking the tunnel down";
    setStage(stageDisconnecting);
    _setup.tearDown(*_record, keepKillSwitch);
    _record.reset();
    setStage(stageDisconnected);
}

void TunnelController::recheck() {
    if (_record)
        _health.recheck();
}

void TunnelController::leaveInPlace() {
    unwatch();
    if (_record)
        qCInfo(lcTunnelController).noquote()
            << "⏸️ leaving" << _interfaceName << "up for the next run of the service";
}

bool TunnelController::tearDownLeftovers() {
    _store.prepare();
    const bool recordFileExists = QFile::exists(_store.path());
    const std::optional<TunnelRecord> found = _store.load();
    if (!found) {
        _store.remove();
        return recordFileExists;
    }
    _engine.adopt(found->engine, found->enginePid);
    _setup.tearDown(*found);
    return true;
}

void TunnelController::watch() {
    _sampler.start(_record->startedAtMs);
    _health.watch();
}

void TunnelController::unwatch() {
    _restartTimer.stop();
    _sampler.stop();
    _health.stop();
}

void TunnelController::engineLost() {
    if (!_record || _restartTimer.isActive())
        return;
    qCWarning(lcTunnelController) << "❌ the engine ended; starting a new one, traffic stays "
                                     "blocked meanwhile";
    unwatch();
    setStage(stageReconnect);
    _failedRestarts = 0;
    restartEngine();
}

void TunnelController::restartEngine() {
    if (!_record)
        return;
    if (!_config) {
        qCWarning(lcTunnelController) << "❌ the configuration of the adopted tunnel is not "
                                         "known; it stays blocked until disconnected";
        return;
    }
    try {
        _setup.restartEngine(*_config, *_record);
    } catch (const TunnelError& error) {
        const int delay =
            std::min(firstRestartDelayMs << std::min(_failedRestarts, 5), longestRestartDelayMs);
        ++_failedRestarts;
        qCWarning(lcTunnelController).noquote()
            << "⚠️ the new engine failed:" << error.message() << "- trying again in" << delay
            << "ms";
        _restartTimer.start(delay);
        return;
    }
    _failedRestarts = 0;
    watch();
}

std::optional<ProtectionFacts> TunnelController::protectionFacts() const {
    const bool blocked = _currentStage == TunnelWire::Stage::blocked;
    if (!_record && !blocked)
        return std::nullopt;
    ProtectionFacts facts;
    facts.interfaceName = _interfaceName;
    facts.tunnelUp = _record.has_value() && !blocked;
    facts.killSwitch = _setup.killSwitchPlan();
    facts.killSwitchUnplanned = !facts.killSwitch && (!_record || _record->killSwitch);
    facts.staleHandshake = _health.staleAfter();
    if (_record) {
        facts.engine = _record->engine;
        facts.dnsTool = _record->dnsTool;
        if (_record->resolvConfBefore &&
            _record->resolvConfBefore->kind == TunnelRecord::SavedResolvConf::Kind::File)
            facts.resolversBefore = DnsCheck::nameservers(_record->resolvConfBefore->content);
    }
    if (_config) {
        if (_config->tableMode != WgQuickConfig::TableMode::Off)
            facts.routedPrefixes = _config->routedPrefixes();
        facts.tunnelDnsServers = _config->dnsServers;
        for (const WgPeerConfig& peer : _config->peers)
            if (peer.endpoint)
                if (const auto address = NetValues::parseAddress(peer.endpoint->host))
                    facts.endpoints.append({*address, peer.endpoint->port});
        facts.engineMark = _config->fwMark;
    }
    if (_record && !_record->rules.isEmpty())
        facts.engineMark = _record->rules.first().fwMark;
    if (facts.killSwitch) {
        facts.endpoints = facts.killSwitch->endpoints; // resolved from names where given
        facts.engineMark = facts.killSwitch->engineMark;
        if (facts.routedPrefixes.isEmpty())
            for (const int family : facts.killSwitch->fullFamilies)
                facts.routedPrefixes.append({family == 6 ? QHostAddress(QHostAddress::AnyIPv6)
                                                         : QHostAddress(QHostAddress::AnyIPv4),
                                             0});
    }
    return facts;
}

void TunnelController::setStage(const QString& stage) {
    if (stage == _currentStage)
        return;
    _currentStage = stage;
    qCInfo(lcTunnelController).noquote() << "📡 stage" << stage;
    emit stageChanged(stage);
}
