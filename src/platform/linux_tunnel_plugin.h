#pragma once

#include "platform/tunnel_plugin.h"
#include "tunnel_line_reader.h"

#include <QByteArray>
#include <QHash>
#include <QJsonObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QLocalSocket;
struct TunnelServiceReply;

// The tunnel plug-in on Linux: a client of zelmora-tunneld over its Unix socket, speaking one
// JSON object per line. Requests carry ids and are answered in any order; stage and traffic
// events arrive in between. When the service goes away the plug-in keeps trying to reach it
// again and, once back, reports the stage of the tunnel as the service sees it.
class LinuxTunnelPlugin : public TunnelPlugin {
    Q_OBJECT
public:
    explicit LinuxTunnelPlugin(QString socketPath, QObject* parent = nullptr);
    ~LinuxTunnelPlugin() override;

    QCoro::Task<void> initialize(QString interfaceName, QString appGroup,
                                 QString displayName) override;
    QCoro::Task<void> startVpn(QString serverAddress, QString wgQuickConfig,
                               QString providerBundleIdentifier, QStringList dnsServers) override;
    QCoro::Task<void> stopVpn() override;
    QCoro::Task<QString> currentStage() override;
    QCoro::Task<void> recheck() override;
    QCoro::Task<QJsonObject> protectionReport() override;
    QCoro::Task<QJsonObject> leakSelfTest() override;

    // Whether a tunnel started from now on leaves the local network reachable (default yes).
    void setAllowLan(std::function<bool()> allowLan) { _allowLan = std::move(allowLan); }

    QString socketPath() const { return _socketPath; }

private:
    // What initialize() registered, sent again whenever the service has to be initialised anew.
    // The application group and the display name name things on Apple platforms only.
    struct Registration {
        QString interfaceName;
    };

    QCoro::Task<void> _ensureConnected();
    QCoro::Task<QJsonObject> _request(QString op, QJsonObject body,
                                      std::chrono::milliseconds timeout);
    static QJsonObject _initializeBody(const Registration& registration);
    void _onReadyRead();
    void _onLine(const QByteArray& line);
    void _onDisconnected();
    void _failAll(const QString& message);
    // Initialises this connection again; `reportStage` also reports the tunnel's stage as the
    // service sees it now (after the service came back, the tunnel may have changed).
    QCoro::Task<void> _resubscribe(bool reportStage);
    QCoro::Task<void> _reconnect();

    QString _socketPath;
    QLocalSocket* _socket = nullptr;
    TunnelWire::LineReader _reader;
    qint64 _nextId = 1;
    QHash<qint64, std::shared_ptr<TunnelServiceReply>> _pending;
    std::shared_ptr<TunnelServiceReply> _connecting;
    std::optional<Registration> _registration;
    QString _refusal; // the service's refusal of this connection, if any
    QString _refusalCode;
    QTimer _reconnectTimer;
    bool _reconnecting = false;
    bool _subscribed = false; // this connection carries the reports
    std::function<bool()> _allowLan;
};
