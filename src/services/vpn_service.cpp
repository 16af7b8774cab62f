/*
 * Drives the tunnel plug-in through coroutines and turns its raw reports into the stages and
 * traffic figures handed to the owner's callbacks. A start arms a handshake wait, and from then on
 * a stage report alone cannot make the tunnel count as connected: the first traffic report with
 * received bytes ends the wait, its expiry stops the tunnel. initialize() comes before connect(),
 * since it stores the callbacks and subscribes to the reports. Because the service can be
 * destroyed while a coroutine is suspended, each one that touches members after a co_await first
 * checks a QPointer to _life.
 */
#include "services/vpn_service.h"

#include "build_settings.h"
#include "platform/tunnel_plugin.h"
#include "utils/errors/error_text.h"

#include <QLoggingCategory>
#include <QSslConfiguration>
#include <QSslSocket>

Q_LOGGING_CATEGORY(lcVpnService, "VpnService")

namespace {

const QString appGroup = QString::fromUtf8(BuildSettings::appleAppGroup);
const QString extensionId = QString::fromUtf8(BuildSettings::appleExtensionId);

} // namespace

// Availability is followed from construction on, apart from the subscriptions made in
// _subscribe(), so a change is noticed even before initialize(). The callback is looked up when
// the signal arrives and may therefore be set later. Using _life as the context object ties every
// connection here to the service's lifetime, as the service is not a QObject itself.
VpnService::VpnService(TunnelPlugin* plugin, Clock& clock, HttpClientSettings api)
    : _plugin(plugin), _clock(clock), _api(std::move(api)), _life(std::make_unique<QObject>()),
      _handshakeTimer(clock.createTimer()) {
    _handshakeTimer->setSingleShot(true);
    QObject::connect(_handshakeTimer.get(), &Timer::timeout, _life.get(),
                     [this] { _onHandshakeTimeout(); });
    if (_plugin)
        _availabilitySubscription =
            QObject::connect(_plugin, &TunnelPlugin::serviceAvailabilityChanged, _life.get(),
                             [this](bool available) {
                                 qCInfo(lcVpnService).noquote()
                                     << (available ? "✅ tunnel service answers again"
                                                   : "⚠️ tunnel service gone");
                                 if (_onAvailability)
                                     _onAvailability(available);
                             });
}

// Holds a single callback: a second call replaces the first, and an empty function silences the
// reports.
void VpnService::setAvailabilityCallback(AvailabilityCallback onAvailability) {
    _onAvailability = std::move(onAvailability);
}

// Members are destroyed in reverse order of declaration, so the callbacks go before _life. Cutting
// the connections here keeps a report from reaching a callback that is already gone.
VpnService::~VpnService() {
    QObject::disconnect(_stageSubscription);
    QObject::disconnect(_trafficSubscription);
    QObject::disconnect(_streamErrorSubscription);
    QObject::disconnect(_availabilitySubscription);
}

QCoro::Task<void> VpnService::initialize(StageCallback onStage, TrafficCallback onTraffic) {
    qCInfo(lcVpnService).noquote() << "🔧 initialize() called";
    qCInfo(lcVpnService).noquote() << "   interfaceName:" << interfaceName;
    qCInfo(lcVpnService).noquote() << "   vpnName:" << displayName;
    qCInfo(lcVpnService).noquote() << "   iosAppGroup:" << appGroup;
    _onStage = std::move(onStage);
    _onTraffic = std::move(onTraffic);

    // Subscribing before the first suspension lets reports sent during the plug-in's
    // initialisation through, and keeps the subscriptions in place when that initialisation fails.
    _subscribe();
    QPointer<QObject> alive(_life.get());
    try {
        if (!_plugin)
            throw TunnelPluginError("no tunnel plug-in");
        co_await _plugin->initialize(interfaceName, appGroup, displayName);
    } catch (const std::exception&) {
        if (alive)
            qCWarning(lcVpnService).noquote()
                << "❌ initialize FAILED:" << errorText(std::current_exception());
        throw;
    }
    if (alive)
        qCInfo(lcVpnService).noquote() << "✅ WireGuard engine initialized";
}

void VpnService::_subscribe() {
    if (!_plugin)
        return;
    // A second initialisation replaces the subscriptions instead of doubling every report.
    QObject::disconnect(_stageSubscription);
    QObject::disconnect(_trafficSubscription);
    QObject::disconnect(_streamErrorSubscription);
    _stageSubscription = QObject::connect(_plugin, &TunnelPlugin::stageReported, _life.get(),
                                          [this](const QString& raw) { _onStageReported(raw); });
    _trafficSubscription =
        QObject::connect(_plugin, &TunnelPlugin::trafficReported, _life.get(),
                         [this](const QVariantMap& report) { _onTrafficReported(report); });
    _streamErrorSubscription = QObject::connect(_plugin, &TunnelPlugin::streamError, _life.get(),
                                                [](const QString& stream, const QString& message) {
                                                    qCWarning(lcVpnService).noquote()
                                                        << "❌" << stream
                                                        << "stream error:" << message;
                                                });
}

// The order of the checks matters. Connections are renewed first, even for a report that is then
// dropped or held back, because the route has changed regardless of who hears of it. The abandoned
// stop is filtered next, then the running start, and only what remains may end the handshake wait
// or reach the callback.
void VpnService::_onStageReported(const QString& raw) {
    const VpnStage mapped = vpnStageFromString(raw);
    qCInfo(lcVpnService).noquote()
        << "📡 stage event: raw=\"" + raw + "\" → mapped=" + vpnStageName(mapped);
    // An interface that came up or went down has changed the route to the backend.
    if (mapped == VpnStage::connected || mapped == VpnStage::disconnected)
        HttpClient::renewAllConnections();
    // A block is the tunnel gone too, with the kill switch left holding.
    const bool goingDown = mapped == VpnStage::disconnecting || mapped == VpnStage::disconnected ||
                           mapped == VpnStage::blocked;
    if (_abandoning && goingDown) {
        qCInfo(lcVpnService).noquote() << "   the stop after no answer - not passed on";
        return;
    }
    if (_starting && goingDown) {
        qCInfo(lcVpnService).noquote() << "   held back until the start has answered";
        // Only the latest report is kept: disconnecting followed by disconnected leaves
        // disconnected for connect() to replay. Returning here also leaves the handshake wait
        // armed until that replay.
        _heldBack = raw;
        return;
    }
    // While the wait runs, connected is passed on as connecting and the wait continues.
    // Disconnecting is passed on unchanged without ending the wait; the final stages listed below
    // end it first, so the expiry cannot add a noResponse to an attempt that is already over.
    if (isHandshakeArmed()) {
        if (mapped == VpnStage::connected) {
            qCInfo(lcVpnService).noquote() << "   tunnel is up, waiting for the server to answer";
            if (_onStage)
                _onStage(VpnStage::connecting);
            return;
        }
        // A blocked tunnel must not be stopped by the wait's expiry: only the user's stop may
        // lift the block.
        if (mapped == VpnStage::disconnected || mapped == VpnStage::error ||
            mapped == VpnStage::denied || mapped == VpnStage::blocked)
            _endHandshake();
    }
    if (mapped == VpnStage::connecting && !_connectStartedAt)
        _connectStartedAt = _clock.now();
    if (mapped == VpnStage::connected && _connectStartedAt) {
        qCInfo(lcVpnService).noquote()
            << "⏱️ handshake completed in" << _connectStartedAt->msecsTo(_clock.now()) << "ms";
        _connectStartedAt.reset();
    }
    if ((mapped == VpnStage::disconnected || mapped == VpnStage::error) && _connectStartedAt) {
        qCWarning(lcVpnService).noquote()
            << "⚠️ connection ended after" << _connectStartedAt->secsTo(_clock.now())
            << "s without success";
        _connectStartedAt.reset();
    }
    if (_onStage)
        _onStage(mapped);
}

void VpnService::_onTrafficReported(const QVariantMap& report) {
    const VpnTrafficStats stats = statsFromMap(report);
    qCDebug(lcVpnService).noquote()
        << QStringLiteral("📊 traffic: ⬇️%1B/s ⬆️%2B/s total ⬇️%3B ⬆️%4B (%5)")
               .arg(stats.downloadSpeed)
               .arg(stats.uploadSpeed)
               .arg(stats.totalDownload)
               .arg(stats.totalUpload)
               .arg(stats.formattedDuration());
    // Traffic is withheld until the server has answered. With totals of 0, 0 and 92 received
    // bytes, the first two reports are swallowed; the third ends the wait, reports connected and
    // is then passed on as traffic.
    if (isHandshakeArmed()) {
        if (stats.totalDownload == 0)
            return;
        // Ended before the callback runs, so that an owner asking tunnelState() from inside it is
        // no longer told the tunnel is down.
        _endHandshake();
        qCInfo(lcVpnService).noquote() << "🤝 server answered, tunnel is up";
        // The callback may end up closing whoever owns this service; check before going on.
        QPointer<QObject> alive(_life.get());
        if (_onStage)
            _onStage(VpnStage::connected);
        if (!alive)
            return;
    }
    if (_onTraffic)
        _onTraffic(stats);
}

QCoro::Task<void> VpnService::connect(QString serverAddress, QString configText,
                                      QStringList dnsServers) {
    qCInfo(lcVpnService).noquote() << "▶️ connect() called";
    qCInfo(lcVpnService).noquote() << "   serverAddress:" << serverAddress;
    qCInfo(lcVpnService).noquote()
        << "   dns:"
        << (dnsServers.isEmpty() ? QStringLiteral("the configuration's")
                                 : dnsServers.join(QStringLiteral(", ")));
    qCInfo(lcVpnService).noquote() << "   providerBundleIdentifier:" << extensionId;
    qCInfo(lcVpnService).noquote() << "   config preview:";
    qCInfo(lcVpnService).noquote() << previewConfig(configText);
    _connectStartedAt = _clock.now();
    // Armed before the plug-in is asked, because a connected report may arrive while startVpn() is
    // still running and must already be held to the wait. The time the start takes therefore
    // counts towards the wait.
    _armHandshake();

    QPointer<QObject> alive(_life.get());
    _starting = true;
    _heldBack.reset();
    try {
        if (!_plugin)
            throw TunnelPluginError("no tunnel plug-in");
        co_await _plugin->startVpn(serverAddress, configText, extensionId, dnsServers);
    } catch (const std::exception&) {
        if (alive) {
            qCWarning(lcVpnService).noquote()
                << "❌ startVpn FAILED:" << errorText(std::current_exception());
            // A refused start must leave no trace: with the wait still armed, tunnelStage() would
            // go on answering connecting and the expiry would stop a tunnel that never started.
            // The held report is dropped, since the rethrown error tells the caller.
            _starting = false;
            _heldBack.reset();
            _connectStartedAt.reset();
            _endHandshake();
        }
        throw;
    }
    if (!alive)
        co_return;
    // Cleared before the replay, otherwise _onStageReported() would hold the same report back
    // again.
    _starting = false;
    qCInfo(lcVpnService).noquote() << "✅ startVpn() returned (does NOT mean handshake completed)";
    if (const std::optional<QString> held = std::exchange(_heldBack, std::nullopt)) {
        _onStageReported(*held);
        if (!alive)
            co_return;
    }
    // The replayed report may have ended the wait, as a held disconnected does, and traffic may
    // have ended it during the start. In both cases there is nothing left to probe for.
    if (isHandshakeArmed())
        _probe();
}

QCoro::Task<void> VpnService::disconnect() {
    qCInfo(lcVpnService).noquote() << "⏹️ disconnect() called";
    // The wait ends before the plug-in is asked to stop, so it cannot expire during a slow stop
    // and report noResponse for a tunnel the user closed.
    _connectStartedAt.reset();
    _endHandshake();
    QPointer<QObject> alive(_life.get());
    try {
        if (!_plugin)
            throw TunnelPluginError("no tunnel plug-in");
        co_await _plugin->stopVpn();
    } catch (const std::exception&) {
        if (alive)
            qCWarning(lcVpnService).noquote()
                << "❌ stopVpn FAILED:" << errorText(std::current_exception());
        throw;
    }
    if (alive)
        qCInfo(lcVpnService).noquote() << "✅ stopVpn() returned";
}

// An unknown state counts as not up; callers that must tell the two apart use tunnelState().
QCoro::Task<bool> VpnService::isTunnelUp() {
    co_return co_await tunnelState() == TunnelState::up;
}

QCoro::Task<VpnService::TunnelState> VpnService::tunnelState() {
    if (isHandshakeArmed())
        co_return TunnelState::down;
    const std::optional<VpnStage> stage = co_await tunnelStage();
    if (!stage)
        co_return TunnelState::unknown;
    // Any stage other than connected counts as down, including connecting and blocked.
    co_return *stage == VpnStage::connected ? TunnelState::up : TunnelState::down;
}

QCoro::Task<std::optional<VpnStage>> VpnService::tunnelStage() {
    if (isHandshakeArmed())
        co_return VpnStage::connecting;
    QPointer<QObject> alive(_life.get());
    std::optional<VpnStage> plugin = co_await _pluginStage();
    if (!alive)
        co_return plugin;
    const bool system = _systemTunnelActive();
    const auto text = [](std::optional<VpnStage> stage) {
        return !stage                          ? QStringLiteral("unknown")
               : *stage == VpnStage::connected ? QStringLiteral("true")
               : *stage == VpnStage::disconnected
                   ? QStringLiteral("false")
                   : QStringLiteral("false (%1)").arg(vpnStageName(*stage));
    };
    qCInfo(lcVpnService).noquote()
        << "🔍 isTunnelUp: plugin=" + text(plugin) +
               " system=" + (system ? QStringLiteral("true") : QStringLiteral("false"));
    // The system's answer outranks the plug-in's, even a missing one: if the plug-in cannot be
    // asked but the system sees a tunnel, the result is connected and tunnelState() gives up, not
    // unknown.
    if (system)
        co_return VpnStage::connected;
    co_return plugin;
}

// Every failure, a missing plug-in included, becomes an empty result, which is why the queries
// built on this one do not throw.
QCoro::Task<std::optional<VpnStage>> VpnService::_pluginStage() {
    QPointer<QObject> alive(_life.get());
    try {
        if (!_plugin)
            throw TunnelPluginError("no tunnel plug-in");
        const QString stage = co_await _plugin->currentStage();
        co_return vpnStageFromString(stage);
    } catch (...) {
        if (alive)
            qCWarning(lcVpnService).noquote()
                << "⚠️ isConnected check failed:" << errorText(std::current_exception());
    }
    co_return std::nullopt;
}

// The availability subscription is left in place until the destructor. A later initialize()
// subscribes to the reports again.
QCoro::Task<void> VpnService::dispose() {
    qCInfo(lcVpnService).noquote() << "🧹 dispose() called";
    QObject::disconnect(_stageSubscription);
    QObject::disconnect(_trafficSubscription);
    QObject::disconnect(_streamErrorSubscription);
    co_return;
}

// The timer is the only record of the wait, so there is no separate flag to keep in step with it.
bool VpnService::isHandshakeArmed() const {
    return _handshakeTimer->isActive();
}

void VpnService::_armHandshake() {
    // Re-arming replaces a wait left from an earlier attempt: at most one wait exists.
    _handshakeTimer->stop();
    _handshakeTimer->start(defaultHandshakeWait);
}

void VpnService::_endHandshake() {
    _handshakeTimer->stop();
}

QCoro::Task<void> VpnService::_onHandshakeTimeout() {
    // The 15s is written out by hand; it has to change together with defaultHandshakeWait.
    qCWarning(lcVpnService).noquote() << "⏱️ no reply from the server in 15s";
    QPointer<QObject> alive(_life.get());
    _abandoning = true;
    try {
        co_await disconnect();
    } catch (const std::exception&) {
        if (alive)
            qCWarning(lcVpnService).noquote()
                << "❌ cleanup after timeout failed:" << errorText(std::current_exception());
    }
    if (!alive)
        co_return;
    // Cleared before the callback, so that a new attempt started from inside it gets its own
    // reports. noResponse is sent even when the stop failed.
    _abandoning = false;
    if (_onStage)
        _onStage(VpnStage::noResponse);
}

// Gives the tunnel something to carry, so that a reply shows up as received bytes. The outcome of
// the probe itself decides nothing: success and failure both just close the socket, and the
// traffic reports settle the wait. Without a host no probe is sent and the wait simply runs on.
void VpnService::_probe() {
    const QString host = _api.baseUrl.host();
    if (host.isEmpty())
        return;
    // Owned by nobody but itself: gone once the handshake succeeded, failed or took too long.
    auto* socket = new QSslSocket();
    QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
    QList<QSslCertificate> cas = tls.caCertificates();
    cas.append(_api.extraCaCertificates);
    tls.setCaCertificates(cas);
    socket->setSslConfiguration(tls);
    socket->setPeerVerifyName(host);

    auto* limit = _clock.createTimer().release();
    // The timer leaves its unique_ptr and becomes the socket's child, so deleting the socket
    // deletes both.
    limit->setParent(socket);
    // Dropping the socket's connections before abort() keeps signals raised by the abort from
    // running this a second time. That does not cover the timer's own signal, hence the explicit
    // stop. Deletion is deferred because this runs inside a signal of the socket or of its child.
    auto finish = [socket, limit] {
        limit->stop();
        socket->disconnect();
        socket->abort();
        socket->deleteLater();
    };
    QObject::connect(socket, &QSslSocket::encrypted, socket, [finish] { finish(); });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [socket, finish] {
        qCInfo(lcVpnService).noquote()
            << "   probe failed (expected until the server answers):" << socket->errorString();
        finish();
    });
    QObject::connect(limit, &Timer::timeout, socket, [finish] {
        qCInfo(lcVpnService).noquote()
            << "   probe failed (expected until the server answers): timed out";
        finish();
    });
    // Started before connecting, so one limit covers name lookup, connection and TLS handshake. It
    // counts from here, not from connect(): if the start took 2 s, the handshake wait expires 15 s
    // after connect() and the probe's limit after 17 s.
    limit->start(defaultHandshakeWait);
    socket->connectToHostEncrypted(host, _probePort);
}
