#pragma once

#include "models/vpn_stage.h"
#include "models/vpn_traffic_stats.h"
#include "services/http/http_client.h"
#include "tunnel_wire.h"
#include "utils/async/clock.h"

#include <QDateTime>
#include <QMetaObject>
#include <QPointer>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class TunnelPlugin;

// The one user of the WireGuard tunnel plug-in. It does not believe the plug-in's "connected":
// after a start it keeps reporting `connecting` until a traffic report shows received bytes,
// and stops the tunnel with `noResponse` when none comes within the handshake wait.
class VpnService {
public:
    using StageCallback = std::function<void(VpnStage)>;
    using TrafficCallback = std::function<void(const VpnTrafficStats&)>;
    using AvailabilityCallback = std::function<void(bool available)>;

    // What the service can say about the tunnel: a failed question is not a tunnel that is
    // down.
    enum class TunnelState { up, down, unknown };

    static inline const QString interfaceName = TunnelWire::interfaceName;
    static inline const QString displayName = QStringLiteral("Zelmora VPN");
    static constexpr std::chrono::milliseconds defaultHandshakeWait = std::chrono::seconds(15);
    static constexpr quint16 defaultProbePort = 443;

    // The plug-in outlives the service (it is the process-wide default instance). The probe
    // goes to the host of `api.baseUrl`, trusting the system's CAs and `api`'s extra ones.
    explicit VpnService(TunnelPlugin* plugin, Clock& clock = Clock::system(),
                        HttpClientSettings api = HttpClientSettings::defaults());
    virtual ~VpnService();
    VpnService(const VpnService&) = delete;
    VpnService& operator=(const VpnService&) = delete;

    // Fails with the plug-in's error. The reports are followed either way, so a plug-in that
    // initialises itself later (once its service has started) still delivers them.
    virtual QCoro::Task<void> initialize(StageCallback onStage, TrafficCallback onTraffic);
    // Told when the platform's tunnel service goes away and when it answers again.
    void setAvailabilityCallback(AvailabilityCallback onAvailability);
    // False while the handshake wait is armed. Never fails.
    QCoro::Task<bool> isTunnelUp();
    // Down while the handshake wait is armed; unknown when the plug-in cannot be asked.
    QCoro::Task<TunnelState> tunnelState();
    // The tunnel's stage as the plug-in reports it now (`connecting` while the handshake wait is
    // armed, without asking); none when the plug-in cannot be asked. Unlike tunnelState it tells
    // an attempt still under way and a block from no tunnel at all.
    QCoro::Task<std::optional<VpnStage>> tunnelStage();
    // Completes once the plug-in accepted the start, before the server has answered.
    // `dnsServers`: the user's own, empty for the configuration's.
    QCoro::Task<void> connect(QString serverAddress, QString configText,
                              QStringList dnsServers = {});
    QCoro::Task<void> disconnect();
    // Cancels the subscriptions to the plug-in's reports.
    QCoro::Task<void> dispose();

    bool isHandshakeArmed() const;
    // Tests shorten the probe's target; the handshake wait is fixed in production.
    void setProbePort(quint16 port) { _probePort = port; }

    // The configuration for the log: every line indented by five spaces, private and
    // pre-shared key values replaced by "<hidden>".
    static QString previewConfig(const QString& text);
    // A plug-in traffic report; unreadable values count as 0.
    static VpnTrafficStats statsFromMap(const QVariantMap& report);

protected:
    // The desktop has no second source; other platforms may ask the system.
    virtual bool _systemTunnelActive() { return false; }

private:
    void _onStageReported(const QString& raw);
    void _onTrafficReported(const QVariantMap& report);
    QCoro::Task<void> _onHandshakeTimeout();
    QCoro::Task<std::optional<VpnStage>> _pluginStage();
    void _subscribe();
    void _armHandshake();
    void _endHandshake();
    void _probe();

    QPointer<TunnelPlugin> _plugin;
    Clock& _clock;
    HttpClientSettings _api;
    quint16 _probePort = defaultProbePort;
    // Parent of the subscriptions and the timers' connections; a QPointer to it tells a
    // resumed coroutine whether the service still exists.
    std::unique_ptr<QObject> _life;
    QMetaObject::Connection _stageSubscription;
    QMetaObject::Connection _trafficSubscription;
    QMetaObject::Connection _streamErrorSubscription;
    QMetaObject::Connection _availabilitySubscription;
    StageCallback _onStage;
    TrafficCallback _onTraffic;
    AvailabilityCallback _onAvailability;
    // Set while the tunnel is stopped after the server never answered: the stop's own
    // disconnecting and disconnected reports are not news, noResponse follows.
    bool _abandoning = false;
    // Set while the plug-in's start runs. A report of the tunnel going down meanwhile is held
    // back: a refused start reports itself through its failure, a start that went through
    // gets the report afterwards.
    bool _starting = false;
    std::optional<QString> _heldBack;
    std::unique_ptr<Timer> _handshakeTimer; // armed while active
    std::optional<QDateTime> _connectStartedAt;
};
