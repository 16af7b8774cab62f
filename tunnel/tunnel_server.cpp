#include "tunnel_server.h"

#include "peer_access.h"
#include "tunnel_controller.h"
#include "tunnel_error.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QTimer>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTunnelServer, "TunnelServer")

namespace {
constexpr int maxClients = 32;
} // namespace

TunnelServer::TunnelServer(TunnelController& tunnelController, QString path,
                           std::optional<gid_t> group, QObject* parent)
    : QObject(parent), controller(tunnelController), socketPath(std::move(path)),
      allowedGroup(group) {
    connect(&server, &QLocalServer::newConnection, this, &TunnelServer::accept);
    connect(&controller, &TunnelController::stageChanged, this,
            [this](const QString& stage) { broadcast(TunnelProtocol::stageEvent(stage)); });
    connect(
        &controller, &TunnelController::trafficSampled, this,
        [this](const TrafficSample& sample) { broadcast(TunnelProtocol::trafficEvent(sample)); });
}

TunnelServer::~TunnelServer() {
    // The list is emptied before any socket goes: closing a socket reports its disconnection,
    // and that report must find no client to drop.
    const QList<Client*> connected = std::exchange(clients, {});
    for (Client* client : connected) {
        if (client->socket) {
            client->socket->disconnect(this);
            delete client->socket;
        }
        delete client;
    }
    server.close();
}

void TunnelServer::listen() {
    const QFileInfo info(socketPath);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        // Members of the group must be able to reach the socket, nobody else.
        QDir().mkpath(folder);
        const QByteArray path = QFile::encodeName(folder);
        if (allowedGroup && ::chown(path.constData(), uid_t(-1), *allowedGroup) != 0)
            qCWarning(lcTunnelServer) << "⚠️ could not give the socket's folder to the group";
        ::chmod(path.constData(), allowedGroup ? 0750 : 0700);
    }
    // Only a socket of an earlier run may be replaced, never another kind of file.
    struct stat existing {};
    if (::lstat(QFile::encodeName(socketPath).constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode))
            throw TunnelError(QStringLiteral("%1 exists and is not a socket").arg(socketPath));
        QFile::remove(socketPath);
    }
    server.setSocketOptions(QLocalServer::NoOptions);
    if (!server.listen(socketPath))
        throw TunnelError(
            QStringLiteral("cannot listen on %1: %2").arg(socketPath, server.errorString()));
    const QByteArray path = QFile::encodeName(socketPath);
    // The kernel refuses connect() without write permission: open the socket to the group; the
    // peer check below still decides who is served.
    if (allowedGroup && ::chown(path.constData(), uid_t(-1), *allowedGroup) != 0)
        qCWarning(lcTunnelServer) << "⚠️ could not give the socket to the allowed group";
    ::chmod(path.constData(), allowedGroup ? 0660 : 0600);
    qCInfo(lcTunnelServer).noquote() << "▶️ listening on" << socketPath;
}

void TunnelServer::turnAway(QLocalSocket* socket, const QString& reason) {
    socket->write(TunnelProtocol::errorAnswer(QJsonValue(), reason, TunnelFailure::AccessDenied));
    socket->flush();
    // Half-close: the client still reads the reason after its own first write, which a full
    // close would have turned into a broken pipe. Its input is never read.
    ::shutdown(int(socket->socketDescriptor()), SHUT_WR);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QTimer::singleShot(2000, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
}

void TunnelServer::accept() {
    while (QLocalSocket* socket = server.nextPendingConnection()) {
        const auto peer = PeerAccess::credentials(int(socket->socketDescriptor()));
        if (!peer || !PeerAccess::admitted(*peer, allowedGroup)) {
            qCWarning(lcTunnelServer).noquote() << "⚠️ refused a client:"
                                                << (peer ? QStringLiteral("uid %1").arg(peer->uid)
                                                         : QStringLiteral("unknown peer"));
            turnAway(socket, QStringLiteral("access denied: only root and members of the tunnel "
                                            "service's group may use it"));
            continue;
        }
        if (clients.size() >= maxClients) {
            turnAway(socket, QStringLiteral("too many clients"));
            continue;
        }
        auto* client = new Client{socket, TunnelProtocol::LineReader(), false};
        clients.append(client);
        qCInfo(lcTunnelServer).noquote()
            << "✅ client connected: uid" << peer->uid << "pid" << peer->pid;
        connect(socket, &QLocalSocket::readyRead, this, [this, client] { readFrom(client); });
        connect(socket, &QLocalSocket::disconnected, this, [this, client] { drop(client); });
    }
}

void TunnelServer::readFrom(Client* client) {
    if (!client->socket)
        return;
    const QByteArray data = client->socket->readAll();
    for (const TunnelProtocol::LineReader::Line& line : client->reader.feed(data)) {
        if (!clients.contains(client))
            return;
        if (line.tooLong)
            send(client, TunnelProtocol::errorAnswer(QJsonValue(),
                                                     QStringLiteral("request longer than %1 bytes")
                                                         .arg(TunnelProtocol::maxLineLength)));
        else if (!line.text.trimmed().isEmpty())
            handle(client, line.text);
    }
}

void TunnelServer::handle(Client* client, const QByteArray& line) {
    const TunnelProtocol::ParsedRequest parsed = TunnelProtocol::parseRequest(line);
    if (!parsed.request) {
        send(client, TunnelProtocol::errorAnswer(parsed.id, parsed.error));
        return;
    }
    QByteArray reply;
    try {
        reply = perform(client, *parsed.request);
    } catch (const TunnelError& error) {
        qCWarning(lcTunnelServer).noquote()
            << "❌" << parsed.request->op << "failed:" << error.message();
        reply = TunnelProtocol::errorAnswer(parsed.id, error.message(), error.failure());
    }
    if (clients.contains(client))
        send(client, reply);
}

QByteArray TunnelServer::perform(Client* client, const TunnelProtocol::Request& request) {
    using TunnelProtocol::answer;
    const QString& op = request.op;
    if (op == u"initialize") {
        controller.initialize(request.body.value("interfaceName").toString());
        client->subscribed = true;
        return answer(request.id);
    }
    if (op == u"start") {
        const QJsonValue config = request.body.value("config");
        if (!config.isString())
            throw TunnelError(QStringLiteral("start needs the configuration text in \"config\""),
                              TunnelFailure::BadRequest);
        const QJsonValue allowLan = request.body.value("allowLan");
        if (!allowLan.isUndefined() && !allowLan.isBool())
            throw TunnelError(QStringLiteral("\"allowLan\" must be true or false"),
                              TunnelFailure::BadRequest);
        qCInfo(lcTunnelServer).noquote()
            << "▶️ start for server"
            << request.body.value("serverAddress").toString().left(256);
        controller.start(config.toString(), allowLan.toBool(true));
        return answer(request.id);
    }
    if (op == u"stop") {
        controller.stop();
        return answer(request.id);
    }
    if (op == u"stage")
        return answer(request.id, {{"stage", controller.stage()}});
    if (op == u"recheck") {
        controller.recheck();
        return answer(request.id);
    }
    throw TunnelError(QStringLiteral("unknown operation \"%1\"").arg(op.left(32)),
                      TunnelFailure::BadRequest);
}

void TunnelServer::send(Client* client, const QByteArray& line) {
    if (!client->socket || client->socket->state() != QLocalSocket::ConnectedState)
        return;
    client->socket->write(line);
    client->socket->flush();
}

void TunnelServer::broadcast(const QByteArray& line) {
    for (Client* client : std::as_const(clients))
        if (client->subscribed)
            send(client, line);
}

void TunnelServer::drop(Client* client) {
    if (!clients.removeOne(client))
        return;
    if (client->socket)
        client->socket->deleteLater();
    delete client;
}
