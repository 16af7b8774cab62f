#include "tunnel_server.h"

#include "leak_self_test.h"
#include "secret_wipe.h"
#include "tunnel_controller.h"
#include "tunnel_error.h"
#include "tunnel_wire.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcTunnelServer, "TunnelServer")

namespace {

// Read per turn of the event loop, so that one client's stream of requests never keeps the
// others waiting; a line longer than a turn is gathered over several.
constexpr qint64 readChunk = 16 * 1024;
// What the socket itself may hold unread before it stops taking bytes from the kernel.
constexpr qint64 readBuffer = 64 * 1024;
// How long, and how many at once, turned-away connections may wait for their peer's first
// bytes before they are closed.
constexpr int turnAwayLingerMs = 1000;

} // namespace

TunnelServer::TunnelServer(TunnelController& tunnelController, QString path,
                           std::optional<gid_t> group, Limits clientLimits, QObject* parent)
    : QObject(parent), _controller(tunnelController), _socketPath(std::move(path)),
      _allowedGroup(group), _limits(clientLimits) {
    connect(&_server, &QLocalServer::newConnection, this, &TunnelServer::accept);
    _controller.setUserConnected([this](uid_t uid) {
        return std::any_of(_clients.cbegin(), _clients.cend(),
                           [uid](const Client* client) { return client->peer.uid == uid; });
    });
    connect(&_controller, &TunnelController::stageChanged, this,
            [this](const QString& stage) { sendEvent(TunnelProtocol::stageEvent(stage)); });
    connect(
        &_controller, &TunnelController::trafficSampled, this,
        [this](const TrafficSample& sample) { sendEvent(TunnelProtocol::trafficEvent(sample)); });
}

TunnelServer::~TunnelServer() {
    // The list is emptied before any socket goes: closing a socket reports its disconnection,
    // and that report must find no client to drop.
    const QList<Client*> connected = std::exchange(_clients, {});
    for (Client* client : connected) {
        client->socket->disconnect(this);
        delete client; // and its socket
    }
    // Turned-away connections still waiting go with the server, without a word to this object.
    for (QLocalSocket* socket : _server.findChildren<QLocalSocket*>(Qt::FindDirectChildrenOnly))
        socket->disconnect();
    _server.close();
}

void TunnelServer::listen() {
    const QFileInfo info(_socketPath);
    const QString folder = info.absolutePath();
    if (!QFileInfo::exists(folder)) {
        // Members of the group must be able to reach the socket, nobody else.
        QDir().mkpath(folder);
        const QByteArray path = QFile::encodeName(folder);
        if (_allowedGroup && ::chown(path.constData(), uid_t(-1), *_allowedGroup) != 0)
            qCWarning(lcTunnelServer) << "⚠️ could not give the socket's folder to the group";
        ::chmod(path.constData(), _allowedGroup ? 0750 : 0700);
    }
    // Only a socket of an earlier run may be replaced, never another kind of file.
    struct stat existing {};
    if (::lstat(QFile::encodeName(_socketPath).constData(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode))
            throw TunnelError(QStringLiteral("%1 exists and is not a socket").arg(_socketPath));
        QFile::remove(_socketPath);
    }
    _server.setSocketOptions(QLocalServer::NoOptions);
    if (!_server.listen(_socketPath))
        throw TunnelError(
            QStringLiteral("cannot listen on %1: %2").arg(_socketPath, _server.errorString()));
    const QByteArray path = QFile::encodeName(_socketPath);
    // The kernel refuses connect() without write permission: open the socket to the group; the
    // peer check below still decides who is served. Under its unit the service already runs
    // with that group, and may not change a file's group at all.
    struct stat created {};
    const bool groupIsRight = ::stat(path.constData(), &created) == 0 && _allowedGroup &&
                              created.st_gid == *_allowedGroup;
    if (_allowedGroup && !groupIsRight && ::chown(path.constData(), uid_t(-1), *_allowedGroup) != 0)
        qCWarning(lcTunnelServer) << "⚠️ could not give the socket to the allowed group";
    ::chmod(path.constData(), _allowedGroup ? 0660 : 0600);
    qCInfo(lcTunnelServer).noquote() << "▶️ listening on" << _socketPath;
}

QString TunnelServer::refusalFor(const PeerAccess::Peer& peer) const {
    if (peer.uid == 0)
        return {}; // root is always served, however many others are connected
    qsizetype others = 0;
    qsizetype same = 0;
    for (const Client* client : _clients) {
        if (client->peer.uid != 0)
            ++others;
        if (client->peer.uid == peer.uid)
            ++same;
    }
    if (same >= _limits.clientsPerUser)
        return QStringLiteral("too many connections from this user (at most %1)")
            .arg(_limits.clientsPerUser);
    if (others >= _limits.clients)
        return QStringLiteral("too many clients");
    return {};
}

void TunnelServer::turnAway(QLocalSocket* socket, const QString& reason, TunnelFailure failure) {
    socket->write(TunnelProtocol::errorAnswer(QJsonValue(), reason, failure));
    socket->flush();
    // Closed as soon as the peer's first bytes arrive, none of which is kept (a peer that has
    // written still reads the reason before it sees the end; one that writes after a close
    // would only meet a broken pipe), or after a short wait. Past a few such connections at
    // once, the rest are closed at once: a flood holds no descriptors.
    if (_lingering >= maxLingering) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    ++_lingering;
    socket->setReadBufferSize(1);
    auto close = [this, socket] {
        if (socket->property("closed").toBool())
            return;
        socket->setProperty("closed", true);
        --_lingering;
        socket->abort();
        socket->deleteLater();
    };
    connect(socket, &QLocalSocket::readyRead, socket, close);
    connect(socket, &QLocalSocket::disconnected, socket, close);
    QTimer::singleShot(turnAwayLingerMs, socket, close);
}

void TunnelServer::accept() {
    while (QLocalSocket* socket = _server.nextPendingConnection()) {
        const auto peer = PeerAccess::credentials(int(socket->socketDescriptor()));
        if (!peer || !PeerAccess::admitted(*peer, _allowedGroup)) {
            qCWarning(lcTunnelServer).noquote() << "⚠️ refused a client:"
                                                << (peer ? QStringLiteral("uid %1").arg(peer->uid)
                                                         : QStringLiteral("unknown peer"));
            turnAway(socket,
                     QStringLiteral("access denied: only root and members of the tunnel "
                                    "service's group may use it"),
                     TunnelFailure::AccessDenied);
            continue;
        }
        if (const QString refusal = refusalFor(*peer); !refusal.isEmpty()) {
            qCWarning(lcTunnelServer).noquote()
                << "⚠️ turned away uid" << peer->uid << "pid" << peer->pid << ":" << refusal;
            turnAway(socket, refusal, TunnelFailure::AccessDenied);
            continue;
        }
        auto* client = new Client;
        client->setParent(this);
        client->peer = *peer;
        client->socket = socket;
        socket->setParent(client);
        socket->setReadBufferSize(readBuffer);
        client->idle.setSingleShot(true);
        client->idle.setInterval(_limits.idle);
        client->idle.start();
        _clients.append(client);
        qCInfo(lcTunnelServer).noquote()
            << "✅ client connected: uid" << peer->uid << "pid" << peer->pid;
        connect(socket, &QLocalSocket::readyRead, this, [this, client] {
            if (!client->readQueued)
                readFrom(client);
        });
        connect(socket, &QLocalSocket::disconnected, this,
                [this, client] { drop(client, "disconnected"); });
        connect(&client->idle, &QTimer::timeout, this, [this, client] {
            if (client->subscribed)
                return; // listening to events is not idling
            drop(client, "idle");
        });
    }
}

void TunnelServer::readFrom(Client* client) {
    client->readQueued = false;
    if (!_clients.contains(client))
        return;
    QByteArray data = client->socket->read(readChunk);
    if (!data.isEmpty())
        client->idle.start();
    QList<TunnelProtocol::LineReader::Line> lines = client->reader.feed(data);
    SecretWipe::wipe(data);
    for (TunnelProtocol::LineReader::Line& line : lines) {
        if (!_clients.contains(client))
            break;
        if (line.tooLong)
            send(client, TunnelProtocol::errorAnswer(QJsonValue(),
                                                     QStringLiteral("request longer than %1 bytes")
                                                         .arg(TunnelProtocol::maxLineLength)));
        else if (!line.text.trimmed().isEmpty())
            handle(client, line.text);
        SecretWipe::wipe(line.text);
    }
    // The rest waits for the next turn, behind whatever the other clients have sent.
    if (_clients.contains(client) && client->socket->bytesAvailable() > 0) {
        client->readQueued = true;
        QMetaObject::invokeMethod(
            client, [this, client] { readFrom(client); }, Qt::QueuedConnection);
    }
}

void TunnelServer::handle(Client* client, QByteArray& line) {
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
            << "❌" << parsed.request->op.left(32) << "failed for uid" << client->peer.uid << ":"
            << error.message();
        reply = TunnelProtocol::errorAnswer(parsed.id, error.message(), error.failure());
    }
    // Empty: the answer comes once the work has finished.
    if (!reply.isEmpty() && _clients.contains(client))
        send(client, reply);
}

QByteArray TunnelServer::perform(Client* client, const TunnelProtocol::Request& request) {
    using TunnelProtocol::answer;
    namespace Field = TunnelWire::Field;
    namespace Op = TunnelWire::Op;
    const QString& op = request.op;
    if (op == Op::initialize) {
        _controller.initialize(request.body.value(Field::interfaceName).toString());
        client->subscribed = true;
        return answer(request.id);
    }
    if (op == Op::start) {
        const QJsonValue config = request.body.value(Field::config);
        if (!config.isString())
            throw TunnelError(QStringLiteral("start needs the configuration text in \"config\""),
                              TunnelFailure::BadRequest);
        const QJsonValue allowLan = request.body.value(Field::allowLan);
        if (!allowLan.isUndefined() && !allowLan.isBool())
            throw TunnelError(QStringLiteral("\"allowLan\" must be true or false"),
                              TunnelFailure::BadRequest);
        QString dnsError;
        const auto userDns = TunnelProtocol::readUserDns(request.body.value(Field::dns), &dnsError);
        if (!userDns)
            throw TunnelError(dnsError, TunnelFailure::BadRequest);
        checkOwner(client, op);
        qCInfo(lcTunnelServer).noquote()
            << "▶️ start for server"
            << request.body.value(Field::serverAddress).toString().left(256) << "by uid"
            << client->peer.uid;
        QString text = config.toString();
        // Answered once the servers' names are looked up and the tunnel is up, or has failed;
        // the other clients are served meanwhile.
        const QPointer<Client> waiting(client);
        auto done = [this, waiting, id = request.id](const std::optional<TunnelError>& failure) {
            if (!waiting || !_clients.contains(waiting.data()))
                return;
            send(waiting,
                 failure ? TunnelProtocol::errorAnswer(id, failure->message(), failure->failure())
                         : answer(id));
        };
        try {
            _controller.start(text, client->peer.uid, allowLan.toBool(true), *userDns,
                              std::move(done));
        } catch (...) {
            SecretWipe::wipe(text);
            throw;
        }
        SecretWipe::wipe(text);
        return {};
    }
    if (op == Op::stop) {
        checkOwner(client, op);
        _controller.stop();
        return answer(request.id);
    }
    if (op == Op::stage) {
        // Another user's tunnel is none of this client's business: for them there is none.
        const bool theirs = !_controller.hasTunnel() || sharesTheTunnel(client);
        return answer(request.id,
                      {{Field::stage,
                        theirs ? _controller.stage() : QString(TunnelWire::Stage::disconnected)}});
    }
    if (op == Op::recheck) {
        // Only reads the handshake; another user's client asking changes nothing for it.
        if (!_controller.hasTunnel() || sharesTheTunnel(client))
            _controller.recheck();
        return answer(request.id);
    }
    if (op == Op::report) {
        checkReader(client, op);
        return answer(request.id,
                      {{Field::report, _protectionReport.build(_controller.protectionFacts())}});
    }
    if (op == Op::selfTest) {
        checkReader(client, op);
        qCInfo(lcTunnelServer) << "🔎 leak self-test for uid" << client->peer.uid;
        return answer(request.id,
                      {{Field::selfTest, LeakSelfTest::run(_controller.protectionFacts())}});
    }
    throw TunnelError(QStringLiteral("unknown operation \"%1\"").arg(op.left(32)),
                      TunnelFailure::BadRequest);
}

bool TunnelServer::sharesTheTunnel(const Client* client) const {
    return client->peer.uid == 0 || _controller.owner() == client->peer.uid;
}

void TunnelServer::checkOwner(const Client* client, const QString& op) const {
    if (!_controller.hasTunnel() || sharesTheTunnel(client))
        return;
    throw TunnelError(QStringLiteral("%1 refused: the tunnel belongs to another user").arg(op),
                      TunnelFailure::NotOwner);
}

void TunnelServer::checkReader(const Client* client, const QString& op) const {
    if (client->peer.uid == 0 || !_controller.owner() || *_controller.owner() == client->peer.uid)
        return;
    if (!_controller.hasTunnel() && _controller.stage() != TunnelWire::Stage::blocked)
        return;
    throw TunnelError(QStringLiteral("%1 refused: the tunnel belongs to another user").arg(op),
                      TunnelFailure::NotOwner);
}

void TunnelServer::send(Client* client, const QByteArray& line) {
    if (client->socket->state() != QLocalSocket::ConnectedState)
        return;
    client->socket->write(line);
    client->socket->flush();
    if (client->socket->bytesToWrite() > _limits.queuedOutput)
        drop(client, "not reading its answers");
}

void TunnelServer::sendEvent(const QByteArray& line) {
    const QList<Client*> all = _clients;
    for (Client* client : all)
        if (client->subscribed && _clients.contains(client) && sharesTheTunnel(client))
            send(client, line);
}

void TunnelServer::drop(Client* client, const char* why) {
    if (!_clients.removeOne(client))
        return;
    qCInfo(lcTunnelServer).noquote()
        << "⏏️ client of uid" << client->peer.uid << "dropped:" << why;
    client->socket->disconnect(this);
    client->idle.stop();
    client->socket->abort();
    // Deleted once the work on hand, which may hold the client, is done.
    client->deleteLater();
    _controller.clientLeft();
}
