#pragma once

#include "bloc/bloc.h"
#include "bloc/vpn/vpn_event.h"
#include "bloc/vpn/vpn_state.h"
#include "models/active_connection.h"
#include "utils/async/clock.h"

#include <QDateTime>
#include <QMetaObject>

#include <chrono>
#include <memory>
#include <optional>

class AppLifecycle;
class KeyService;
class ServerPreferences;
class VpnService;

// The single owner of the connection's state as the user sees it: obtains the key, drives the
// tunnel service, keeps the elapsed time and remembers the connected server so a tunnel that
// outlives the application is shown as connected again after a restart.
class VpnBloc : public Bloc<VpnState, VpnEvent> {
    Q_OBJECT
public:
    // How long the tunnel service may be gone before the home screen says so.
    static constexpr std::chrono::seconds serviceLostGrace{3};

    VpnBloc(std::shared_ptr<VpnService> vpnService, std::shared_ptr<KeyService> keyService,
            std::shared_ptr<ServerPreferences> preferences, Clock& clock = Clock::system(),
            AppLifecycle* lifecycle = nullptr, QObject* parent = nullptr);
    ~VpnBloc() override;

    // Initialises the tunnel plug-in and adopts a tunnel that is already up; the application
    // root calls it right after creating the bloc.
    void start();

protected:
    void onClose() override;

private:
    QCoro::Task<void> _onInitialized(StateEmitter publish);
    QCoro::Task<void> _onAppResumed(StateEmitter publish);
    QCoro::Task<void> _onConnectRequested(ServerInfo server, StateEmitter publish);
    QCoro::Task<void> _onDisconnectRequested(StateEmitter publish);
    QCoro::Task<void> _onStageUpdated(VpnStage stage, StateEmitter publish);
    void _onServiceAvailability(bool available, const StateEmitter& publish);
    void _onServiceLostTooLong(const StateEmitter& publish);
    void _onTrafficUpdated(const VpnTrafficStats& stats, const StateEmitter& publish);
    void _onDurationTicked(const StateEmitter& publish);

    QCoro::Task<void> _syncWithTunnel(StateEmitter publish);
    // Whether a tunnel stage is something to show: a tunnel up, one on its way, or a block.
    static bool _isTunnelShown(VpnStage stage);
    // Shows a tunnel this state machine did not see come to its stage: adopted when connected,
    // followed as VpnConnecting while on its way, VpnBlocked for a block. False (nothing shown)
    // when the stage is no tunnel at all.
    QCoro::Task<bool> _adoptTunnel(StateEmitter publish, VpnStage stage,
                                   std::optional<ServerInfo> fallback);
    QCoro::Task<void> _restoreConnecting(StateEmitter publish, std::optional<ServerInfo> fallback,
                                         VpnStage stage);
    // Shows the connection or attempt in progress as one whose tunnel service is not answering.
    void _showServiceLost(const StateEmitter& publish, bool lost);
    // Whether the connect attempt `attempt` still owns the connection: no later connect, no
    // user disconnect, and nothing has ended it (a report of the tunnel going down).
    bool _isCurrentAttempt(quint64 attempt) const;
    // `serviceLost`: shown as a connection whose tunnel service does not answer (what is known
    // of a tunnel that cannot be asked about).
    QCoro::Task<void> _restoreConnected(StateEmitter publish, std::optional<ServerInfo> fallback,
                                        bool serviceLost = false);
    struct TunnelServer {
        ServerInfo server;
        std::optional<ActiveConnection> saved;
    };
    // The server of a tunnel this state machine did not start: the saved record's, else
    // `fallback`, else one named by the selected code.
    QCoro::Task<TunnelServer> _tunnelServer(std::optional<ServerInfo> fallback);
    QCoro::Task<ServerInfo> _unknownServer();
    QCoro::Task<std::optional<ActiveConnection>> _readConnection();
    // The user's own DNS servers; a store that cannot be read counts as the server's.
    QCoro::Task<QStringList> _readDnsServers();
    QCoro::Task<void> _saveConnection(ServerInfo server);
    QCoro::Task<void> _markDisconnected();
    void _startDurationTimer();
    void _stopDurationTimer();
    void _ensureNotificationPermission();
    std::chrono::milliseconds _elapsed() const;
    VpnConnected _connectedTo(const ServerInfo& server) const;

    std::shared_ptr<VpnService> _vpnService;
    std::shared_ptr<KeyService> _keyService;
    std::shared_ptr<ServerPreferences> _preferences;
    Clock& _clock;
    std::optional<ServerInfo> _currentServer;
    std::optional<QDateTime> _connectedAt;
    std::unique_ptr<Timer> _durationTimer; // running while active
    // Counts user disconnects in progress; stage reports are ignored while any runs.
    int _disconnecting = 0;
    quint64 _attempts = 0; // connect requests so far; the last one is the current attempt
    bool _serviceLost = false;
    // The current tunnel takes all traffic and has no DNS server (known for our own starts only).
    bool _withoutDns = false;
    std::unique_ptr<Timer> _serviceLostTimer; // armed while the service is gone
    QMetaObject::Connection _lifecycle;
};
