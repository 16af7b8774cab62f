/*
 * Keeps the shown connection state in step with the VPN tunnel. User requests, app resumes, timers
 * and the service's callbacks become events, whose handlers publish the states. Handlers can
 * interleave at their waits, so they share guards: _attempts numbers connects and disconnects,
 * _disconnecting mutes stage reports, and _currentServer names the server being followed. When the
 * state is in doubt, the tunnel's own stage is asked and adopted through the _restore helpers,
 * which take server and start time from the saved connection. start() belongs first, because it
 * registers the callbacks.
 */
#include "bloc/vpn/vpn_bloc.h"

#include "platform/app_lifecycle.h"
#include "services/key_service.h"
#include "services/server_preferences.h"
#include "services/vpn_service.h"
#include "utils/errors/error_messages.h"
#include "utils/errors/error_text.h"
#include "utils/errors/format_exception.h"
#include "utils/errors/tunnel_error_messages.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcVpnBloc, "VpnBloc")

using namespace std::chrono_literals;

namespace {

// Arabic sources of VpnBloc::tr(); a %1 is the failure's own text.
const char* const initFailedText = QT_TRANSLATE_NOOP("VpnBloc", "فشل تهيئة الـ VPN: %1");
const char* const connectFailedText = QT_TRANSLATE_NOOP("VpnBloc", "فشل الاتصال: %1");
// The texts named ...Message have no %1 and go to tr() alone; those named ...Text need an arg()
// after it.
const char* const connectionErrorMessage = QT_TRANSLATE_NOOP("VpnBloc", "حدث خطأ في الاتصال");
const char* const disconnectFailedMessage =
    QT_TRANSLATE_NOOP("VpnBloc", "تعذّر قطع الاتصال، حاول مرة أخرى");
const char* const disconnectFailedText = QT_TRANSLATE_NOOP("VpnBloc", "تعذّر قطع الاتصال: %1");
const char* const noResponseMessage = QT_TRANSLATE_NOOP(
    "VpnBloc",
    "السيرفر لا يستجيب. قد يكون برنامج على جهازك أو شبكتك يحجب اتصال الـ VPN (مثل zapret أو "
    "GoodbyeDPI أو برنامج حماية أو VPN آخر)، أوقفه وحاول مجدداً أو جرّب سيرفراً آخر");

} // namespace

VpnBloc::VpnBloc(std::shared_ptr<VpnService> vpnService, std::shared_ptr<KeyService> keyService,
                 std::shared_ptr<ServerPreferences> preferences, Clock& clock,
                 AppLifecycle* lifecycle, QObject* parent)
    : Bloc(VpnInitial{}, parent), _vpnService(std::move(vpnService)),
      _keyService(std::move(keyService)), _preferences(std::move(preferences)), _clock(clock),
      _durationTimer(clock.createTimer()), _serviceLostTimer(clock.createTimer()) {
    // Repeats every second while a connection is timed; the other timer fires once per loss of the
    // service.
    _durationTimer->setSingleShot(false);
    QObject::connect(_durationTimer.get(), &Timer::timeout, this,
                     [this] { add(VpnDurationTicked{}); });
    _serviceLostTimer->setSingleShot(true);
    QObject::connect(_serviceLostTimer.get(), &Timer::timeout, this,
                     [this] { add(VpnServiceLostTooLong{}); });

    on<VpnInitialized>([this](const VpnInitialized&, const StateEmitter& publish) {
        return _onInitialized(publish);
    });
    on<VpnAppResumed>([this](const VpnAppResumed&, const StateEmitter& publish) {
        return _onAppResumed(publish);
    });
    // The handler takes the server and the emitter by value, because it waits: its own copies live
    // in its frame, whatever happens to the references passed here.
    on<VpnConnectRequested>([this](const VpnConnectRequested& event, const StateEmitter& publish) {
        return _onConnectRequested(event.server, publish);
    });
    on<VpnDisconnectRequested>([this](const VpnDisconnectRequested&, const StateEmitter& publish) {
        return _onDisconnectRequested(publish);
    });
    on<VpnStageUpdated>([this](const VpnStageUpdated& event, const StateEmitter& publish) {
        return _onStageUpdated(event.stage, publish);
    });
    // The handlers written as coroutines here do not wait. They run to their co_return in one go,
    // so passing references on is enough.
    on<VpnTrafficUpdated>(
        [this](const VpnTrafficUpdated& event, const StateEmitter& publish) -> QCoro::Task<void> {
            _onTrafficUpdated(event.stats, publish);
            co_return;
        });
    on<VpnDurationTicked>(
        [this](const VpnDurationTicked&, const StateEmitter& publish) -> QCoro::Task<void> {
            _onDurationTicked(publish);
            co_return;
        });
    on<VpnServiceAvailability>([this](const VpnServiceAvailability& event,
                                      const StateEmitter& publish) -> QCoro::Task<void> {
        _onServiceAvailability(event.available, publish);
        co_return;
    });
    on<VpnServiceLostTooLong>(
        [this](const VpnServiceLostTooLong&, const StateEmitter& publish) -> QCoro::Task<void> {
            _onServiceLostTooLong(publish);
            co_return;
        });

    // Without a lifecycle from the caller, the application-wide instance is followed.
    AppLifecycle& source = lifecycle ? *lifecycle : AppLifecycle::instance();
    _lifecycle =
        QObject::connect(&source, &AppLifecycle::resumed, this, [this] { add(VpnAppResumed{}); });
}

VpnBloc::~VpnBloc() {
    // Does nothing if onClose() has already cut this connection.
    QObject::disconnect(_lifecycle);
}

void VpnBloc::start() {
    add(VpnInitialized{});
}

void VpnBloc::onClose() {
    qCInfo(lcVpnBloc).noquote() << "🧹 VpnBloc closing";
    QObject::disconnect(_lifecycle);
    // Unlike _markDisconnected(), closing leaves the saved connection in the preferences, so a
    // later start can restore its server and start time.
    _stopDurationTimer();
    _serviceLostTimer->stop();
    // The tunnel stays up: a later start finds it and shows it as connected again.
    _vpnService->dispose();
    Bloc::onClose();
}

// ---- handlers ------------------------------------------------------------------------------
// Every handler re-reads the state after each wait (other handlers may have run meanwhile) and
// returns when the bloc is gone.

QCoro::Task<void> VpnBloc::_onInitialized(StateEmitter publish) {
    // self turns null when the bloc is destroyed, and the copied shared pointer keeps the service
    // alive through the wait. The waiting handlers below follow the same pattern.
    QPointer self(this);
    const auto vpn = _vpnService;
    qCInfo(lcVpnBloc).noquote() << "🚀 VpnInitialized event received";
    // While this state lasts, _onStageUpdated() ignores reports, so the result of the
    // initialization settles the first visible state.
    publish(VpnLoading{});
    // The callbacks outlive this bloc inside the service: they check that it still exists.
    VpnService::StageCallback onStage = [self](VpnStage stage) {
        if (self)
            self->add(VpnStageUpdated{stage});
    };
    VpnService::TrafficCallback onTraffic = [self](const VpnTrafficStats& stats) {
        if (self)
            self->add(VpnTrafficUpdated{stats});
    };
    // Set before initialize(), so a change of availability during the initialization already has a
    // receiver.
    vpn->setAvailabilityCallback([self](bool available) {
        if (self)
            self->add(VpnServiceAvailability{available});
    });
    std::exception_ptr failure;
    try {
        // Started outside the co_await expression: GCC 12 mishandles the lifetime of
        // temporaries with destructors inside it.
        auto initialized = vpn->initialize(std::move(onStage), std::move(onTraffic));
        co_await std::move(initialized);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    if (failure) {
        const QString text = errorText(failure);
        qCWarning(lcVpnBloc).noquote() << "❌ Initialization failed:" << text;
        // VpnError is a passing state: VpnDisconnected replaces it at once, so readers must take
        // the text from the error's own notification. The other failure paths also follow the
        // error with the state that is to remain.
        publish(VpnError{tr(initFailedText).arg(text)});
        publish(VpnDisconnected{});
        co_return;
    }
    qCInfo(lcVpnBloc).noquote() << "✅ Initialization completed";
    co_await _syncWithTunnel(publish);
}

QCoro::Task<void> VpnBloc::_onAppResumed(StateEmitter publish) {
    // Just the settled states are checked against the tunnel. While connecting, disconnecting or
    // loading, the handler already at work or the next stage report decides.
    if (!std::holds_alternative<VpnConnected>(state()) &&
        !std::holds_alternative<VpnDisconnected>(state()) &&
        !std::holds_alternative<VpnBlocked>(state()))
        co_return;
    qCInfo(lcVpnBloc).noquote() << "📱 app resumed → syncing with the tunnel";
    co_await _syncWithTunnel(publish);
}

QCoro::Task<void> VpnBloc::_onConnectRequested(ServerInfo server, StateEmitter publish) {
    QPointer self(this);
    const auto vpn = _vpnService;
    const auto keys = _keyService;
    qCInfo(lcVpnBloc).noquote() << "🔵 VpnConnectRequested for server:" << server.code;
    // If one request takes number 5 and the next takes 6, the first finds 5 != 6 after its wait
    // and leaves without touching the newer one's state.
    const quint64 attempt = ++_attempts;

    const bool alreadyUp = co_await vpn->isTunnelUp();
    // The number alone is compared, because _currentServer is not set for this attempt yet and
    // _isCurrentAttempt() would need it.
    if (!self || attempt != _attempts)
        co_return;
    if (alreadyUp) { // adopted, not restarted
        // The requested server is just a fallback here: a saved connection's server is shown in
        // preference to it.
        co_await _restoreConnected(publish, server);
        co_return;
    }

    _ensureNotificationPermission();
    // Must be set before the first wait of the attempt: stage reports are shown for this server,
    // and _isCurrentAttempt() counts a cleared server as the end of the attempt.
    _currentServer = server;
    _withoutDns = false;
    publish(VpnConnecting{server, VpnStage::preparing});

    std::optional<VpnKey> key;
    std::exception_ptr failure;
    try {
        key = co_await keys->wireGuardKeyFor(server.code);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A report of the tunnel going down (e.g. the tunnel service restarting), a disconnect or a
    // newer attempt has taken over while the key was fetched: this attempt ends here.
    if (!_isCurrentAttempt(attempt)) {
        qCInfo(lcVpnBloc).noquote()
            << "   attempt for" << server.code << "is no longer current after the key → dropped";
        co_return;
    }
    // Tested after the check above, so an attempt that has been overtaken does not show its key
    // error over the newer state.
    if (failure) {
        qCWarning(lcVpnBloc).noquote() << "❌ could not obtain a key:" << errorText(failure);
        // With no current server, late progress or connected reports are dropped instead of
        // bringing this attempt back on screen.
        _currentServer.reset();
        publish(VpnError{ErrorMessages::of(failure)});
        publish(VpnDisconnected{});
        co_return;
    }

    // connect() takes the endpoint separately from the configuration text, so a key without one
    // ends the attempt before the tunnel service is called.
    const std::optional<QString> endpoint = key->endpoint();
    if (!endpoint) {
        qCWarning(lcVpnBloc).noquote() << "❌ key config has no Endpoint line";
        _currentServer.reset();
        publish(VpnError{ErrorMessages::invalidData()});
        publish(VpnDisconnected{});
        co_return;
    }

    // Sent with every start, so the choice made last counts.
    const QStringList dnsServers = co_await _readDnsServers();
    if (!self || !_isCurrentAttempt(attempt))
        co_return;
    // All three must hold: the tunnel takes all traffic, the key names no DNS server and the
    // user's list is empty. One server in the user's list is enough to make this false. The flag
    // is shown with the connection and saved with it.
    _withoutDns = key->routesEverything() && !key->hasDns() && dnsServers.isEmpty();
    if (_withoutDns)
        qCWarning(lcVpnBloc).noquote()
            << "⚠️ the server's configuration takes all traffic but names no DNS server";

    publish(VpnConnecting{server, VpnStage::connecting});
    try {
        co_await vpn->connect(*endpoint, key->configText, dnsServers);
    } catch (...) {
        failure = std::current_exception();
    }
    key.reset(); // the configuration holds the private key: keep it no longer than needed
    if (!self)
        co_return;
    if (attempt != _attempts)
        co_return; // a newer attempt owns the tunnel now
    // The number still matches here, so the attempt was ended by a cleared _currentServer, as
    // after a disconnected report, or a disconnect is still running.
    if (!failure && !_isCurrentAttempt(attempt)) {
        // Ended while the tunnel was being started: the tunnel this attempt started goes too.
        qCInfo(lcVpnBloc).noquote()
            << "   attempt for" << server.code << "ended while starting → stopping its tunnel";
        try {
            co_await vpn->disconnect();
        } catch (...) {
            if (self)
                qCWarning(lcVpnBloc).noquote() << "❌ VpnBloc: stopping the ended attempt failed:"
                                               << errorText(std::current_exception());
        }
        co_return;
    }
    // Handled outside the catch block because co_await is not allowed inside one.
    if (failure) {
        const QString text = errorText(failure);
        qCWarning(lcVpnBloc).noquote() << "❌ VpnBloc: connect failed:" << text;
        _currentServer.reset();
        // A refused start need not leave nothing behind: a failed switch leaves the kill switch
        // holding, a start refused before anything changed leaves an earlier tunnel up.
        const std::optional<VpnStage> after = co_await vpn->tunnelStage();
        if (!self || attempt != _attempts)
            co_return;
        publish(VpnError{tr(connectFailedText).arg(text)});
        // The error goes out first, so the state that remains is the adopted tunnel or
        // VpnDisconnected.
        bool shown = false;
        if (after)
            shown = co_await _adoptTunnel(publish, *after, std::nullopt);
        if (self && !shown)
            publish(VpnDisconnected{});
        co_return;
    }

    if (!std::holds_alternative<VpnConnecting>(state()))
        co_return; // a stage report has moved on already
    const bool up = co_await vpn->isTunnelUp();
    if (!self || !_isCurrentAttempt(attempt))
        co_return;
    // The state is read again because a connected report may have arrived during the wait; it
    // would already have published VpnConnected and saved the connection.
    if (up && std::holds_alternative<VpnConnecting>(state())) {
        qCInfo(lcVpnBloc).noquote() << "   tunnel is up without a stage event → VpnConnected";
        // Must come first: it sets _connectedAt, which _connectedTo() and _saveConnection() read.
        _startDurationTimer();
        publish(_connectedTo(server));
        co_await _saveConnection(server);
    }
    // Otherwise the tunnel service's `connected` (or `noResponse`) report settles the attempt.
}

QCoro::Task<void> VpnBloc::_onDisconnectRequested(StateEmitter publish) {
    QPointer self(this);
    const auto vpn = _vpnService;
    qCInfo(lcVpnBloc).noquote() << "🔴 VpnDisconnectRequested";
    // Copied now, because _currentServer may be cleared during the waits below and the server is
    // needed if the tunnel turns out to be still up.
    const std::optional<ServerInfo> noted = _currentServer;
    ++_attempts; // an attempt still on its way ends with this disconnect
    publish(VpnDisconnecting{});
    // A counter rather than a flag: when two disconnects overlap, the first to finish lowers it
    // from 2 to 1 and stage reports stay muted until the second is done.
    ++_disconnecting;
    std::exception_ptr failure;
    // A failure is just noted here. If the tunnel then proves to be down, the user sees
    // VpnDisconnected and no error.
    try {
        co_await vpn->disconnect();
    } catch (...) {
        failure = std::current_exception();
        if (self)
            qCWarning(lcVpnBloc).noquote() << "❌ VpnBloc: disconnect failed:" << errorText(failure);
    }
    if (!self)
        co_return;
    // Reached after a failed call too, since the catch above swallows the exception; otherwise
    // stage reports would stay muted for good.
    --_disconnecting;

    // Only the tunnel's real state decides how a user disconnect ended.
    const std::optional<VpnStage> after = co_await vpn->tunnelStage();
    if (!self)
        co_return;
    if (!after) {
        // Not knowing is not "down": the tunnel (and whatever blocks traffic around it) may
        // well still be up. Keep showing it, with the service's problem.
        qCWarning(lcVpnBloc).noquote()
            << "❌ tunnel service not answering after disconnect → keeping the connection shown";
        publish(VpnError{
            tr(disconnectFailedText)
                .arg(failure ? errorText(failure) : TunnelErrorMessages::serviceNotResponding())});
        // The last argument marks the restored connection as having lost its service.
        co_await _restoreConnected(publish, noted, true);
        co_return;
    }
    if (_isTunnelShown(*after)) {
        qCWarning(lcVpnBloc).noquote()
            << "❌ tunnel still" << vpnStageName(*after) << "after disconnect → showing it again";
        publish(VpnError{tr(disconnectFailedMessage)});
        // The state is VpnError by now, so _adoptTunnel() does not take the connection for one
        // already shown and publishes it again.
        co_await _adoptTunnel(publish, *after, noted);
        co_return;
    }
    co_await _markDisconnected();
    if (self)
        publish(VpnDisconnected{});
}

QCoro::Task<void> VpnBloc::_onStageUpdated(VpnStage stage, StateEmitter publish) {
    QPointer self(this);
    qCInfo(lcVpnBloc).noquote() << "🔄 stage updated →" << vpnStageName(stage)
                                << "(previous state:" << vpnStateName(state()) + ")";
    // After a successful initialization _syncWithTunnel() asks for the stage itself, so a report
    // dropped here is made up for.
    if (std::holds_alternative<VpnInitial>(state()) ||
        std::holds_alternative<VpnLoading>(state())) {
        qCInfo(lcVpnBloc).noquote() << "   still initializing - ignoring";
        co_return;
    }
    // A disconnected report let through here would settle the state before
    // _onDisconnectRequested() has asked for the tunnel's real stage.
    if (_disconnecting > 0) {
        qCInfo(lcVpnBloc).noquote()
            << "   disconnect in progress - the system check decides, ignoring";
        co_return;
    }

    // A stage report, even an unknown one, shows that the service answers, so a pending notice of
    // its loss is called off.
    _serviceLost = false;
    _serviceLostTimer->stop();
    switch (stage) {
    case VpnStage::disconnected:
    case VpnStage::noConnection:
        // Published before the wait on the preferences, so the screen does not depend on how long
        // clearing the record takes.
        publish(VpnDisconnected{});
        co_await _markDisconnected();
        break;
    case VpnStage::preparing:
    case VpnStage::connecting:
    case VpnStage::authenticating:
    case VpnStage::reconnect:
        // Without a server there is nothing to name, so the report is dropped. _connectedAt is
        // left alone: connected at 10:00, reconnecting at 10:05 and connected again at 10:06 shows
        // six minutes, not zero.
        if (_currentServer)
            publish(VpnConnecting{*_currentServer, stage});
        break;
    case VpnStage::connected: {
        if (!_currentServer) {
            qCWarning(lcVpnBloc).noquote()
                << "   ⚠️ connected but _currentServer is null - skipping";
            break;
        }
        qCInfo(lcVpnBloc).noquote() << "   ✅ emitting VpnConnected";
        const ServerInfo server = *_currentServer;
        _startDurationTimer();
        publish(_connectedTo(server));
        co_await _saveConnection(server);
        break;
    }
    // The server and the saved record are kept at this point; the stage that follows decides
    // whether they are cleared.
    case VpnStage::disconnecting:
        publish(VpnDisconnecting{});
        break;
    case VpnStage::error:
    case VpnStage::denied:
        qCWarning(lcVpnBloc).noquote() << "   ❌ error/denied stage → emitting VpnError";
        publish(VpnError{tr(connectionErrorMessage)});
        publish(VpnDisconnected{});
        co_await _markDisconnected();
        break;
    case VpnStage::noResponse:
        qCWarning(lcVpnBloc).noquote() << "   ❌ server never answered → emitting VpnError";
        publish(VpnError{tr(noResponseMessage)});
        publish(VpnDisconnected{});
        co_await _markDisconnected();
        break;
    case VpnStage::blocked:
        qCWarning(lcVpnBloc).noquote()
            << "   🚫 no tunnel, traffic blocked until the user disconnects → VpnBlocked";
        // The saved record is cleared although traffic is still blocked, as there is no connection
        // left for a later start to restore.
        publish(VpnBlocked{});
        co_await _markDisconnected();
        break;
    case VpnStage::unknown:
        qCInfo(lcVpnBloc).noquote() << "   ❓ unknown stage - ignoring";
        break;
    }
}

void VpnBloc::_onTrafficUpdated(const VpnTrafficStats& stats, const StateEmitter& publish) {
    // The plug-in's own duration is never shown: the elapsed time counts from _connectedAt.
    // A report is the service answering again.
    if (const auto* connected = std::get_if<VpnConnected>(&state())) {
        VpnConnected next = connected->copyWith(stats.copyWith(_elapsed()));
        next.serviceLost = false;
        publish(next);
    }
}

void VpnBloc::_onServiceAvailability(bool available, const StateEmitter& publish) {
    if (!available) {
        // Just the flag changes now. The loss becomes visible when the grace timer runs out, so a
        // short restart of the service goes unnoticed. In other states no timer is started, as
        // _showServiceLost() would change nothing there.
        _serviceLost = true;
        if (std::holds_alternative<VpnConnected>(state()) ||
            std::holds_alternative<VpnConnecting>(state()))
            _serviceLostTimer->start(serviceLostGrace);
        return;
    }
    // The service's report of the tunnel as it is now follows and settles the state.
    _serviceLost = false;
    _serviceLostTimer->stop();
    _showServiceLost(publish, false);
}

void VpnBloc::_onServiceLostTooLong(const StateEmitter& publish) {
    // Covers a timeout event that is handled after the service has already answered again.
    if (!_serviceLost)
        return;
    qCWarning(lcVpnBloc).noquote() << "⚠️ tunnel service gone for more than"
                                   << serviceLostGrace.count() << "s → showing it";
    _showServiceLost(publish, true);
}

void VpnBloc::_showServiceLost(const StateEmitter& publish, bool lost) {
    // The pointer refers to the live state, so the change is made on a copy and published. States
    // other than VpnConnected and VpnConnecting are left as they are.
    if (const auto* connected = std::get_if<VpnConnected>(&state())) {
        VpnConnected next = *connected;
        next.serviceLost = lost;
        publish(next);
    } else if (const auto* connecting = std::get_if<VpnConnecting>(&state())) {
        VpnConnecting next = *connecting;
        next.serviceLost = lost;
        publish(next);
    }
}

bool VpnBloc::_isCurrentAttempt(quint64 attempt) const {
    // Each part catches a different end: a newer connect or disconnect changes the number, a
    // report of the tunnel going down clears the server, and a running disconnect raises the
    // counter.
    return attempt == _attempts && _currentServer && _disconnecting == 0;
}

void VpnBloc::_onDurationTicked(const StateEmitter& publish) {
    // The timer keeps running through a reconnect; its ticks publish nothing until VpnConnected is
    // back.
    if (const auto* connected = std::get_if<VpnConnected>(&state()))
        publish(connected->copyWith(connected->stats.copyWith(_elapsed())));
}

// ---- helpers -------------------------------------------------------------------------------

QCoro::Task<void> VpnBloc::_syncWithTunnel(StateEmitter publish) {
    QPointer self(this);
    const auto vpn = _vpnService;
    const std::optional<VpnStage> tunnel = co_await vpn->tunnelStage();
    if (!self)
        co_return;
    if (!tunnel) {
        // Cannot ask is not down: keep what is known and say that the service does not answer.
        qCWarning(lcVpnBloc).noquote()
            << "   ⚠️ tunnel service not answering → keeping the last known state";
        // VpnLoading means there is no earlier state to keep, so the saved record decides: if one
        // exists, the connection is shown with its service marked as lost, otherwise
        // VpnDisconnected.
        if (std::holds_alternative<VpnLoading>(state())) {
            const bool wasConnected = (co_await _readConnection()).has_value();
            if (!self)
                co_return;
            if (wasConnected)
                co_await _restoreConnected(publish, std::nullopt, true);
            else
                publish(VpnDisconnected{});
            co_return;
        }
        _showServiceLost(publish, true);
        co_return;
    }
    const bool shown = co_await _adoptTunnel(publish, *tunnel, std::nullopt);
    // If VpnDisconnected is already shown, there is nothing to clear or publish again.
    if (shown || !self || std::holds_alternative<VpnDisconnected>(state()))
        co_return;
    qCInfo(lcVpnBloc).noquote() << "   tunnel is down → VpnDisconnected";
    co_await _markDisconnected();
    if (self)
        publish(VpnDisconnected{});
}

// Tells whether a stage leaves something on screen that the user can still disconnect: a tunnel
// that is up, one on its way, or blocked traffic. The remaining stages, such as disconnecting or
// unknown, count as no tunnel.
bool VpnBloc::_isTunnelShown(VpnStage stage) {
    switch (stage) {
    case VpnStage::connected:
    case VpnStage::preparing:
    case VpnStage::connecting:
    case VpnStage::authenticating:
    case VpnStage::reconnect:
    case VpnStage::blocked:
        return true;
    default:
        return false;
    }
}

// Brings the shown state in line with a stage the service reported on request. The result is false
// when the stage counts as no tunnel; nothing is published then, and the caller chooses the final
// state.
QCoro::Task<bool> VpnBloc::_adoptTunnel(StateEmitter publish, VpnStage stage,
                                        std::optional<ServerInfo> fallback) {
    if (!_isTunnelShown(stage))
        co_return false;
    if (stage == VpnStage::connected) {
        // A connection already shown is not restored again, which keeps its traffic figures; the
        // result is still true.
        if (!std::holds_alternative<VpnConnected>(state()))
            co_await _restoreConnected(publish, std::move(fallback));
    } else if (stage == VpnStage::blocked) {
        qCWarning(lcVpnBloc).noquote()
            << "   🚫 no tunnel, traffic blocked until the user disconnects → VpnBlocked";
        publish(VpnBlocked{});
        co_await _markDisconnected();
    } else {
        co_await _restoreConnecting(publish, std::move(fallback), stage);
    }
    co_return true;
}

QCoro::Task<void> VpnBloc::_restoreConnecting(StateEmitter publish,
                                              std::optional<ServerInfo> fallback, VpnStage stage) {
    QPointer self(this);
    const TunnelServer found = co_await _tunnelServer(std::move(fallback));
    if (!self)
        co_return;
    const ServerInfo& server = found.server;
    const std::optional<ActiveConnection>& saved = found.saved;
    qCInfo(lcVpnBloc).noquote() << "   tunnel on its way (" + vpnStageName(stage) +
                                       ") → following it as VpnConnecting (" + server.code + ")";
    // Its later stage reports settle it; a tunnel that was connected before keeps its start.
    _currentServer = server;
    // Without a record, _connectedAt and _withoutDns keep their present values. The duration timer
    // is not started here; the connected report does that.
    if (saved) {
        _connectedAt = saved->connectedAt;
        _withoutDns = saved->withoutDns;
    }
    publish(VpnConnecting{server, stage});
}

QCoro::Task<void> VpnBloc::_restoreConnected(StateEmitter publish,
                                             std::optional<ServerInfo> fallback, bool serviceLost) {
    QPointer self(this);
    const TunnelServer found = co_await _tunnelServer(std::move(fallback));
    if (!self)
        co_return;
    const ServerInfo& server = found.server;
    const std::optional<ActiveConnection>& saved = found.saved;
    qCInfo(lcVpnBloc).noquote() << "   tunnel already up → restoring VpnConnected (" + server.code +
                                       ")";
    _currentServer = server;
    // A missing record clears the start, so _startDurationTimer() sets it to now. A tunnel saved
    // 20 minutes ago shows 20 minutes, one without a record starts from zero.
    _connectedAt = saved ? std::optional<QDateTime>(saved->connectedAt) : std::nullopt;
    if (saved)
        _withoutDns = saved->withoutDns;
    _startDurationTimer();
    // Written just when no record was found, so the next start finds the same server and start
    // time.
    if (!saved) {
        co_await _saveConnection(server);
        if (!self)
            co_return;
    }
    // Built after the waits, so the elapsed time is current when it is published.
    VpnConnected restored = _connectedTo(server);
    restored.serviceLost = serviceLost;
    publish(restored);
}

QCoro::Task<VpnBloc::TunnelServer> VpnBloc::_tunnelServer(std::optional<ServerInfo> fallback) {
    QPointer self(this);
    TunnelServer found;
    found.saved = co_await _readConnection();
    // The saved record comes first, as it also holds the start time, then the caller's server,
    // then the one selected in the preferences. self is tested for the last choice because that
    // calls another member. If the bloc is gone, the server stays at its default and the callers
    // discard it.
    if (found.saved)
        found.server = found.saved->server;
    else if (fallback)
        found.server = *fallback;
    else if (self)
        found.server = co_await _unknownServer();
    co_return found;
}

QCoro::Task<ServerInfo> VpnBloc::_unknownServer() {
    const auto preferences = _preferences;
    QString code;
    try {
        code = (co_await preferences->readSelectedCode()).value_or(QString());
    } catch (...) {
        qCWarning(lcVpnBloc).noquote()
            << "⚠️ could not read the selected server:" << errorText(std::current_exception());
    }
    // Nothing but the selected code is known, so it serves as the name too. After a failed read
    // both stay empty, and the tunnel is still shown.
    ServerInfo server;
    server.code = code;
    server.name = code;
    co_return server;
}

QCoro::Task<QStringList> VpnBloc::_readDnsServers() {
    const auto preferences = _preferences;
    // A failed read must not stop the connection: the empty list leaves the DNS servers to the
    // key's configuration.
    try {
        co_return co_await preferences->readDnsServers();
    } catch (...) {
        qCWarning(lcVpnBloc).noquote()
            << "⚠️ could not read the DNS servers, using the server's:"
            << errorText(std::current_exception());
    }
    co_return QStringList();
}

QCoro::Task<std::optional<ActiveConnection>> VpnBloc::_readConnection() {
    const auto preferences = _preferences;
    // A failed read looks the same to callers as no record, so a tunnel found up is then timed
    // from now.
    try {
        co_return co_await preferences->readConnection();
    } catch (...) {
        qCWarning(lcVpnBloc).noquote()
            << "⚠️ could not read the saved connection:" << errorText(std::current_exception());
    }
    co_return std::nullopt;
}

QCoro::Task<void> VpnBloc::_saveConnection(ServerInfo server) {
    const auto preferences = _preferences;
    // Filled in before the wait, so the record keeps this start time even if _connectedAt is
    // cleared while it is being written. A failed write is just logged and leaves the running
    // connection alone.
    const ActiveConnection record{server, _connectedAt.value_or(_clock.now()), _withoutDns};
    try {
        co_await preferences->writeConnection(record);
    } catch (...) {
        qCWarning(lcVpnBloc).noquote()
            << "⚠️ could not save the connection:" << errorText(std::current_exception());
    }
}

QCoro::Task<void> VpnBloc::_markDisconnected() {
    // The members are changed before the wait and just this local copy is used from then on, so
    // the bloc may be destroyed while the record is being cleared.
    const auto preferences = _preferences;
    _currentServer.reset(); // also ends an attempt on its way
    _withoutDns = false;
    _serviceLostTimer->stop();
    _stopDurationTimer();
    try {
        co_await preferences->clearConnection();
    } catch (...) {
        qCWarning(lcVpnBloc).noquote() << "⚠️ could not clear the saved connection:"
                                       << errorText(std::current_exception());
    }
}

// May be called again for a running connection: an existing start time is kept and an active timer
// is not restarted.
void VpnBloc::_startDurationTimer() {
    if (!_connectedAt)
        _connectedAt = _clock.now();
    if (!_durationTimer->isActive())
        _durationTimer->start(1s);
}

void VpnBloc::_stopDurationTimer() {
    _durationTimer->stop();
    // Without this, the next connection would go on counting from the old start.
    _connectedAt.reset();
}

// Desktop notifications need no runtime permission; phones would ask here.
void VpnBloc::_ensureNotificationPermission() {}

// Measured from the start time rather than by counting ticks, so late or missed ticks do not add
// up. A start at 12:00:00 read at 12:01:30 gives 90000 ms; with no start it is zero.
std::chrono::milliseconds VpnBloc::_elapsed() const {
    if (!_connectedAt)
        return 0ms;
    return std::chrono::milliseconds(_connectedAt->msecsTo(_clock.now()));
}

VpnConnected VpnBloc::_connectedTo(const ServerInfo& server) const {
    // Traffic figures start from their defaults; the next traffic report fills them in.
    VpnConnected shown{server, VpnTrafficStats{}.copyWith(_elapsed())};
    shown.withoutDns = _withoutDns;
    return shown;
}
