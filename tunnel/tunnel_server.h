#pragma once

#include "tunnel_protocol.h"

#include <QList>
#include <QLocalServer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <optional>
#include <sys/types.h>

class QLocalSocket;
class TunnelController;

// The Unix socket of the service. Admits root and members of the allowed group, reads their
// requests line by line, and sends stage and traffic events to every client that initialised.
class TunnelServer : public QObject {
    Q_OBJECT
public:
    TunnelServer(TunnelController& controller, QString socketPath,
                 std::optional<gid_t> allowedGroup, QObject* parent = nullptr);
    ~TunnelServer() override;

    // Throws TunnelError when the socket cannot be created.
    void listen();

private:
    struct Client {
        QPointer<QLocalSocket> socket;
        TunnelProtocol::LineReader reader;
        bool subscribed = false;
    };

    void accept();
    void turnAway(QLocalSocket* socket, const QString& reason);
    void readFrom(Client* client);
    void handle(Client* client, const QByteArray& line);
    QByteArray perform(Client* client, const TunnelProtocol::Request& request);
    void send(Client* client, const QByteArray& line);
    void broadcast(const QByteArray& line);
    void drop(Client* client);

    TunnelController& controller;
    QString socketPath;
    std::optional<gid_t> allowedGroup;
    QLocalServer server;
    QList<Client*> clients;
};
