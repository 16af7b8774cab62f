#pragma once

#include "peer_access.h"
#include "protection_report.h"
#include "tunnel_protocol.h"

#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>
#include <sys/types.h>

class QLocalSocket;
class TunnelController;

// The Unix socket of the service. Admits root and members of the allowed group, reads their
// requests line by line, and sends the tunnel's stage and traffic events to its owner and root.
// The tunnel belongs to the user who started it: another member may neither stop nor replace
// it. No client can make the service grow or keep others waiting: each has a bounded input
// buffer and output queue, a user holds a few connections at most, and root always gets in.
class TunnelServer : public QObject {
    Q_OBJECT
public:
    struct Limits {
        int clients = 32;       // connections of users other than root
        int clientsPerUser = 4; // of one user other than root
        qint64 queuedOutput = 1024 * 1024;
        // A client that neither sends nor listens to events is dropped after this.
        std::chrono::milliseconds idle = std::chrono::seconds(30);
    };

    TunnelServer(TunnelController& controller, QString socketPath,
                 std::optional<gid_t> allowedGroup, Limits limits, QObject* parent = nullptr);
    ~TunnelServer() override;

    // Throws TunnelError when the socket cannot be created.
    void listen();

private:
    // A QObject so that a client dropped in the middle of its own work is deleted only after.
    struct Client : QObject {
        QLocalSocket* socket = nullptr;
        PeerAccess::Peer peer;
        TunnelProtocol::LineReader reader;
        QTimer idle;
        bool subscribed = false;
        bool readQueued = false;
    };

    void accept();
    QString refusalFor(const PeerAccess::Peer& peer) const;
    void turnAway(QLocalSocket* socket, const QString& reason, TunnelFailure failure);
    void readFrom(Client* client);
    void handle(Client* client, QByteArray& line);
    QByteArray perform(Client* client, const TunnelProtocol::Request& request);
    void checkOwner(const Client* client, const QString& op) const;
    bool sharesTheTunnel(const Client* client) const;
    // The protection of another user's tunnel or block is theirs to look at.
    void checkReader(const Client* client, const QString& op) const;
    void send(Client* client, const QByteArray& line);
    void sendEvent(const QByteArray& line);
    void drop(Client* client, const char* why);

    TunnelController& _controller;
    QString _socketPath;
    std::optional<gid_t> _allowedGroup;
    Limits _limits;
    QLocalServer _server;
    QList<Client*> _clients;
    ProtectionReport _protectionReport;
    static constexpr int maxLingering = 64;
    int _lingering = 0; // turned-away connections not yet closed
};
