/*
 * Takes one tunnel interface from a start request through bring-up, watching and engine restarts
 * to its end, and announces each change of stage. A start is checked, waits in _pending while
 * server names are looked up, and is answered through its callback once the tunnel before it has
 * been replaced. _record describes what stands on the machine, be it a tunnel or just the block it
 * left; its stored copy lets recover() take over after a restart of the service. Signals from the
 * engine, the health watch and the sampler lead to a new stage or to a new engine.
 */
#include "tunnel_controller.h"

#include "command_runner.h"
#include "dns_check.h"
#include "dns_setup.h"
#include "kill_switch.h"
#include "leftover_sweep.h"
#include "local_addresses.h"
#include "routing_setup.h"
#include "running_config.h"
#include "step_times.h"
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
const QString stageBlocked = TunnelWire::Stage::blocked;

// As long as names may take to be looked up; past it the start fails.
constexpr std::chrono::seconds lookupDeadline(5);
// The wait the client gives an attempt for the server's first handshake.
constexpr std::chrono::seconds handshakeWait(15);

constexpr int firstRestartDelayMs = 500;
constexpr int longestRestartDelayMs = 10000;
} // namespace

TunnelController::TunnelController(QString name, QString stateDir,
                                   std::chrono::seconds staleHandshake, QObject* parent)
    : QObject(parent), _interfaceName(name), _store(std::move(stateDir)), _engine(name),
      _setup(name, _engine, _store), _sampler(name), _health(name, staleHandshake),
      _currentStage(stageDisconnected) {
    _restartTimer.setSingleShot(true);
    _abandonedTimer.setSingleShot(true);
    _abandonedTimer.setInterval(handshakeWait);
    connect(&_abandonedTimer, &QTimer::timeout, this, &TunnelController::abandonedAttemptExpired);
    connect(&_restartTimer, &QTimer::timeout, this, &TunnelController::restartEngine);
    // The same loss can be reported by the engine, the health watch and the sampler, so engineLost
    // has to cope with being called while a restart is already waiting.
    connect(&_engine, &WireGuardEngine::lost, this, &TunnelController::engineLost);
    connect(&_health, &TunnelHealth::interfaceGone, this, &TunnelController::engineLost);
    connect(&_health, &TunnelHealth::answered, this, [this] {
        // An adopted tunnel has no start request to measure from and counts as answered already,
        // so it logs nothing here.
        if (!_answeredOnce && _sinceStartRequest.isValid())
            qCDebug(lcTunnelSteps, "⏱️ first handshake %.2f ms after the start request",
                    double(_sinceStartRequest.nsecsElapsed()) / 1e6);
        _answeredOnce = true;
        _abandonedTimer.stop();
        // From the server's first answer on, a full tunnel protects traffic: whatever fails
        // later keeps it blocked.
        if (_record && _record->killSwitch && !_record->killSwitchHolds) {
            _record->killSwitchHolds = true;
            // A failed save is logged and goes no further: the hold still counts for this run
            // through _record, and the tunnel itself is working.
            try {
                _store.save(*_record);
            } catch (const TunnelError& error) {
                qCWarning(lcTunnelController).noquote() << "⚠️" << error.message();
            }
        }
        setStage(stageConnected);
    });
    // Silence before the first answer is still an attempt; after it, the same silence is a lost
    // connection.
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
    // Looked up before loading, because load() gives no record both for a missing file and for an
    // unreadable one, and just the latter has to be removed.
    const bool recordFileExists = QFile::exists(_store.path());
    _record = _store.load();
    if (!_record) {
        if (recordFileExists) {
            qCWarning(lcTunnelController) << "⚠️ dropping an unreadable tunnel record";
            _store.remove();
        }
        // Without a record nothing of ours may stay: an interface would refuse every start, a
        // firewall table would keep the machine offline with nothing left to lift it.
        LeftoverSweep::sweep(_engine, _interfaceName, _store, false);
        return;
    }
    _tunnelOwner = _record->owner;
    // A block has no engine to adopt and no routes to check, so it takes its own path.
    if (_record->phase == TunnelRecord::Phase::Blocked) {
        holdBlock();
        return;
    }
    // Done before the check, so that both the check and a tear-down that follows it deal with the
    // recorded engine.
    _engine.adopt(_record->engine, _record->enginePid);
    if (const QString missing = missingPart(*_record); !missing.isEmpty()) {
        qCInfo(lcTunnelController).noquote()
            << "🧹 removing a tunnel of an earlier run:" << missing;
        // Read before the tear-down replaces the record. The first rule is enough, since
        // policyRules gives the rules of a tunnel one mark; with no rules, holdBlock picks a
        // default.
        const std::optional<quint32> engineMark =
            _record->rules.isEmpty() ? std::nullopt : std::optional(_record->rules.first().fwMark);
        // A half-present tunnel is taken down rather than repaired. What comes back is the record
        // of a block that stays, or nothing.
        _record = _setup.tearDown(*_record, holdsBlock());
        if (_record)
            holdBlock(engineMark);
        else
            _tunnelOwner.reset();
        return;
    }
    qCInfo(lcTunnelController).noquote() << "✅ adopted the running tunnel" << _interfaceName;
    // Needed for restarting the engine later. If it cannot be read, the tunnel still runs and is
    // watched, but restartEngine will have nothing to start from.
    _config = RunningConfig::read(_interfaceName, _record->settings);
    if (!_config)
        qCWarning(lcTunnelController)
            << "⚠️ no new engine can be started for the adopted tunnel";
    // An adopted tunnel is treated as having answered once, so silence shows as a reconnect and
    // the timer for abandoned attempts does not apply to it.
    _answeredOnce = true;
    // Set directly, so no signal goes out for this provisional stage; the recheck below moves it
    // on when the server answers.
    _currentStage = stageReconnect;
    watch();
    _health.recheck();
}

// Having a firewall table is not enough: killSwitchHolds is set at the first answer or inherited
// from the tunnel replaced. A first attempt that never reached its server therefore does not leave
// the machine blocked.
bool TunnelController::holdsBlock() const {
    return _record && _record->killSwitch && _record->killSwitchHolds;
}

// Needs _record to be set. Ends either in the blocked stage with the record kept, or, when the
// block had protected nothing, in disconnected with the record gone.
void TunnelController::holdBlock(std::optional<quint32> engineMark) {
    if (!holdsBlock()) {
        // A block that protected nothing yet (a crash while a first attempt was replaced).
        _setup.tearDown(*_record);
        _record.reset();
        setStage(stageDisconnected);
        return;
    }
    LeftoverSweep::sweep(_engine, _interfaceName, _store, true);
    if (!KillSwitch::isInPlace()) {
        qCWarning(lcTunnelController) << "⚠️ the firewall table of the block is gone; blocking "
                                         "everything again";
        // This plan is built without the tunnel's configuration: both families in full, no LAN
        // access and no endpoints filled in. The mark is the old engine's where the caller knows
        // it, otherwise 51820.
        KillSwitch::Plan everything;
        everything.interfaceName = _interfaceName;
        everything.fullFamilies = {4, 6};
        everything.engineMark = engineMark.value_or(RoutingSetup::firstAutoTable);
        everything.allowLan = false;
        try {
            KillSwitch::apply(everything);
        } catch (const TunnelError& error) {
            qCWarning(lcTunnelController).noquote() << "❌" << error.message();
        }
    }
    qCWarning(lcTunnelController)
        << "🛑 no tunnel: traffic stays blocked until the user disconnects";
    setStage(stageBlocked);
}

// Returns the first part found missing, worded for the log, or an empty string for a complete
// tunnel. The phase comes first because a tunnel caught during bring-up or tear-down is incomplete
// whatever else is found.
QString TunnelController::missingPart(const TunnelRecord& found) const {
    if (found.phase != TunnelRecord::Phase::Up)
        return QStringLiteral("it was %1").arg(TunnelRecord::phaseName(found.phase));
    if (found.interfaceName != _interfaceName)
        return QStringLiteral("another interface");
    // The interface may exist and yet not answer as WireGuard, so `wg show` has to succeed as
    // well.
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

// Checks without changing anything, so a client can call it again. The name asked for is cut to 64
// characters, as it comes from the client and goes into the message.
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

// A refused request is thrown from here and `done` is not called. Once the request is in _pending,
// its outcome goes through `done` instead, and a caller has to handle both ways.
void TunnelController::start(const QString& configText, uid_t owner, bool allowLan,
                             const QList<QHostAddress>& userDns, StartDone done) {
    _sinceStartRequest.start();
    // Only root's configurations may use the routing keys and any address; for other users the
    // parser and the check below are stricter.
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
    QStringList names;
    for (const WgPeerConfig& peer : std::as_const(parsed.config->peers))
        if (peer.endpoint && !NetValues::parseAddress(peer.endpoint->host) &&
            !names.contains(peer.endpoint->host))
            names.append(peer.endpoint->host);
    if (names.size() > EndpointResolver::maxNames)
        throw TunnelError(QStringLiteral("the configuration was refused: more than %1 servers "
                                         "are given by name")
                              .arg(EndpointResolver::maxNames),
                          TunnelFailure::ConfigRefused);
    // Comes after the checks, so a refused configuration leaves an earlier start that is still
    // waiting untouched.
    cancelPending(QStringLiteral("a newer start replaced this one"));
    _pending.emplace(PendingStart{std::move(*parsed.config), owner, allowLan, userDns,
                                  std::move(done), nullptr});
    if (names.isEmpty()) {
        // Runs within this call, so `done` has been called by the time start() returns.
        resolved({}, {});
        return;
    }
    // Looked up while the tunnel before is still up: its DNS answers then, and nothing is
    // blocked yet.
    qCInfo(lcTunnelController).noquote()
        << "🔎 looking up" << names.join(QStringLiteral(", ")).left(512) << "for uid" << owner;
    // Owned by the pending start: cancelling that start destroys the resolver too, and its answer
    // can no longer reach resolved().
    _pending->resolver = std::make_unique<EndpointResolver>(names, lookupDeadline);
    connect(_pending->resolver.get(), &EndpointResolver::finished, this,
            &TunnelController::resolved);
    _pending->resolver->start();
}

// Runs when the lookup ends, or straight from start() when there is nothing to look up. A
// TunnelError on the way is handed to `done` rather than thrown, since on the event loop no caller
// is there to catch it.
void TunnelController::resolved(const QHash<QString, QHostAddress>& addresses,
                                const QString& failure) {
    if (!_pending)
        return;
    // Moved out before anything else, so that _pending is free again if `done` leads to another
    // start.
    PendingStart pending = std::move(*_pending);
    _pending.reset();
    if (pending.resolver)
        pending.resolver.release()->deleteLater(); // it is still emitting
    try {
        if (!failure.isEmpty()) {
            // The switch failed before it began: the tunnel it was to replace ends as the
            // replacement would have failed.
            if (_record)
                takeDown(Ending::Failed);
            throw TunnelError(failure);
        }
        // Has to precede the bring-up, whose configuration still names its servers by host name.
        _setup.setResolvedHosts(addresses);
        bringUpReplacing(pending);
    } catch (const TunnelError& error) {
        qCWarning(lcTunnelController).noquote()
            << "❌ the start for uid" << pending.owner << "failed:" << error.message();
        pending.done(error);
        return;
    }
    qCDebug(lcTunnelSteps, "⏱️ start answered %.2f ms after the request",
            double(_sinceStartRequest.nsecsElapsed()) / 1e6);
    pending.done(std::nullopt);
}

void TunnelController::bringUpReplacing(const PendingStart& start) {
    const uid_t owner = start.owner;
    // A tunnel replaced by another keeps its firewall until the new one's is in place: nothing
    // leaves in the clear in between. One that protected traffic passes its hold on.
    const bool holds = holdsBlock();
    // Both answers are read before takeDown changes _record. They differ for an attempt that has a
    // firewall but no answer yet: its table is kept for the switch, but it has no hold to pass on.
    const bool killSwitchKept = _record && _record->killSwitch;
    if (_record)
        takeDown(Ending::Replaced);
    // The tunnel before has been taken down by now, so an interface that still exists belongs to
    // something else and is left alone.
    if (_engine.interfaceExists()) {
        // The table kept for the switch has no successor now. It stays if it had been protecting
        // traffic and goes otherwise, which decides the stage below.
        if (_record)
            _record = _setup.tearDown(*_record, holds);
        setStage(_record ? stageBlocked : stageDisconnected);
        throw TunnelError(QStringLiteral("the interface %1 exists but was not made by this "
                                         "service; remove it first")
                              .arg(_interfaceName));
    }
    qCInfo(lcTunnelController) << "▶️ bringing the tunnel up for uid" << owner;
    _tunnelOwner = owner;
    setStage(stageConnecting);
    try {
        _record = _setup.bringUp(start.config, {.owner = owner,
                                                .allowLan = start.allowLan,
                                                .userDns = start.userDns,
                                                .killSwitchInPlace = killSwitchKept,
                                                .killSwitchHolds = holds});
    } catch (const TunnelError&) {
        // What a failure left is a block, or nothing.
        _record = holds ? _store.load() : std::nullopt;
        setStage(_record ? stageBlocked : stageDisconnected);
        throw;
    }
    // A new engine later applies the same DNS servers again.
    _config = TunnelSetup::withUserDns(start.config, start.userDns);
    // Reset before watching starts, so that the first answer of this tunnel is not taken for a
    // later one.
    _answeredOnce = false;
    watch();
    // The client may have quit during the lookup or the bring-up, when there was no attempt yet
    // for clientLeft to act on.
    clientLeft();
}

void TunnelController::cancelPending(const QString& why) {
    if (!_pending)
        return;
    // Moved out first: the callback may start or cancel again and must find _pending empty. The
    // resolver, if there is one, goes with the local copy.
    PendingStart pending = std::move(*_pending);
    _pending.reset();
    qCInfo(lcTunnelController).noquote() << "⏹️ gave up the start for uid" << pending.owner;
    pending.done(TunnelError(why));
}

void TunnelController::stop() {
    // Goes first, or a lookup that ends later would bring up a tunnel after the user asked for
    // none.
    cancelPending(QStringLiteral("stopped before the tunnel came up"));
    takeDown(Ending::Stopped);
}

void TunnelController::takeDown(Ending ending) {
    // Stops the watchers before the interface goes, so that its removal is not taken for a lost
    // engine and answered with a restart.
    unwatch();
    _abandonedTimer.stop();
    _config.reset();
    if (!_record) {
        setStage(stageDisconnected);
        return;
    }
    const bool blocked = _record->phase == TunnelRecord::Phase::Blocked;
    // A replacement keeps any firewall table, to cover the gap until the next tunnel. A failure
    // keeps it just when it holds a block, and a stop by the user lifts it.
    const bool keepTable = ending == Ending::Replaced ? _record->killSwitch
                           : ending == Ending::Failed ? holdsBlock()
                                                      : false;
    if (blocked && keepTable)
        return; // the block stays as it is
    qCInfo(lcTunnelController) << "⏹️ taking the tunnel down";
    // A block has no tunnel to disconnect, so it goes straight to its final stage.
    if (!blocked)
        setStage(stageDisconnecting);
    _record = _setup.tearDown(*_record, keepTable);
    // A replacement announces its own stage next.
    if (ending != Ending::Replaced)
        setStage(_record ? stageBlocked : stageDisconnected);
}

// Starts the wait just for an attempt that is up, unanswered and left by its user's last client. A
// timer already running is not started again, so repeated calls do not lengthen the wait.
void TunnelController::clientLeft() {
    if (!_record || _record->phase != TunnelRecord::Phase::Up || _answeredOnce ||
        _abandonedTimer.isActive() || !_tunnelOwner)
        return;
    if (_userConnected && _userConnected(*_tunnelOwner))
        return;
    qCInfo(lcTunnelController) << "⏳ the attempt's client is gone; waiting for the server's "
                                  "answer in its place";
    _abandonedTimer.start();
}

// The client that quit would have stopped the attempt after its handshake wait, and no client
// is left to do it. The service does it: an attempt whose server never answered would otherwise
// stay up as a dead tunnel (or, as a full tunnel, block the machine) with nobody to show it. One
// whose server answered stays up, and the user's next client finds it connected.
void TunnelController::abandonedAttemptExpired() {
    // Checked again, because the record may have changed while the timer ran.
    if (!_record || _record->phase != TunnelRecord::Phase::Up || _answeredOnce)
        return;
    qCWarning(lcTunnelController) << "⏱️ no answer from the server in"
                                  << qint64(handshakeWait.count())
                                  << "s and no client left; ending the attempt";
    // Ending as failed, not stopped, keeps the block if this attempt inherited one from a tunnel
    // that had protected traffic.
    takeDown(Ending::Failed);
}

void TunnelController::recheck() {
    if (_record && _record->phase != TunnelRecord::Phase::Blocked)
        _health.recheck();
}

// Removes nothing: the interface, rules and record stay, and recover() in the next run adopts
// them.
void TunnelController::leaveInPlace() {
    unwatch();
    if (_record)
        qCInfo(lcTunnelController).noquote()
            << "⏸️ leaving" << _interfaceName << "up for the next run of the service";
}

// Works from the stored record rather than _record, so it does not need recover() to have run. The
// result tells whether there was a record file or anything to sweep.
bool TunnelController::tearDownLeftovers() {
    _store.prepare();
    const bool recordFileExists = QFile::exists(_store.path());
    const std::optional<TunnelRecord> found = _store.load();
    if (found) {
        _engine.adopt(found->engine, found->enginePid);
        _setup.tearDown(*found);
    } else {
        _store.remove();
    }
    // The package goes: whatever of ours is left goes too, listed in a record or not.
    const bool swept = LeftoverSweep::sweep(_engine, _interfaceName, _store, false);
    return recordFileExists || swept;
}

// Needs _record to be set. The start time comes from the record, so an adopted tunnel's duration
// goes on counting from its original bring-up.
void TunnelController::watch() {
    _sampler.start(_record->startedAtMs);
    _health.watch();
}

void TunnelController::unwatch() {
    // A waiting restart is dropped too, or it would start an engine for a tunnel that is being
    // taken down or left for the next run. The timer for abandoned attempts is not touched: it
    // goes on through an engine restart.
    _restartTimer.stop();
    _sampler.stop();
    _health.stop();
}

void TunnelController::engineLost() {
    // An active restart timer means this loss is already being dealt with; going on would reset
    // the growing delay and try again at once.
    if (!_record || _record->phase == TunnelRecord::Phase::Blocked || _restartTimer.isActive())
        return;
    qCWarning(lcTunnelController) << "❌ the engine ended; starting a new one, traffic stays "
                                     "blocked meanwhile";
    unwatch();
    setStage(stageReconnect);
    // A new loss starts from the shortest delay, and its first attempt is made without any.
    _failedRestarts = 0;
    restartEngine();
}

// Called directly for the first attempt and by _restartTimer for the later ones, so it checks the
// record anew: the tunnel may have ended in between.
void TunnelController::restartEngine() {
    if (!_record || _record->phase == TunnelRecord::Phase::Blocked)
        return;
    // No retry is scheduled, since waiting would not bring the configuration back. The stage stays
    // at reconnect until a stop or a new start.
    if (!_config) {
        qCWarning(lcTunnelController) << "❌ the configuration of the adopted tunnel is not "
                                         "known; it stays blocked until disconnected";
        return;
    }
    try {
        _setup.restartEngine(*_config, *_record);
    } catch (const TunnelError& error) {
        // Doubles from 500 ms: 1000, 2000, 4000, 8000, then 16000 cut to 10000. Limiting the shift
        // to 5 keeps the number from overflowing however often the start fails.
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
    // The stage is left at reconnect here; it changes to connected when the health watch reports
    // an answer from the server.
    watch();
}

// Puts together what the checks need from the firewall plan, the record and the configuration, any
// of which may be absent. No value is returned when there is neither a tunnel nor a block to
// judge.
std::optional<ProtectionFacts> TunnelController::protectionFacts() const {
    const bool blocked = _currentStage == TunnelWire::Stage::blocked;
    if (!_record && !blocked)
        return std::nullopt;
    ProtectionFacts facts;
    facts.interfaceName = _interfaceName;
    facts.tunnelUp = _record.has_value() && !blocked;
    facts.killSwitch = _setup.killSwitchPlan();
    // The firewall is expected but its plan is not known. Without a record the stage must be
    // blocked, as the check above has returned otherwise.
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
        // With the table off no routes are set for the peers' networks, so none may be listed as
        // going through the tunnel.
        if (_config->tableMode != WgQuickConfig::TableMode::Off)
            facts.routedPrefixes = _config->routedPrefixes();
        facts.tunnelDnsServers = _config->dnsServers;
        // Literal addresses only: an endpoint given by name is skipped here and comes from the
        // firewall plan below, where there is one.
        for (const WgPeerConfig& peer : _config->peers)
            if (peer.endpoint)
                if (const auto address = NetValues::parseAddress(peer.endpoint->host))
                    facts.endpoints.append({*address, peer.endpoint->port});
        facts.engineMark = _config->fwMark;
    }
    // Later sources win for the mark: the configuration's value gives way to that of the installed
    // rules, and both to the firewall plan's.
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
    // Stored before the signal, so a slot that asks for the current stage sees the new one.
    _currentStage = stage;
    qCInfo(lcTunnelController).noquote() << "📡 stage" << stage;
    emit stageChanged(stage);
}
