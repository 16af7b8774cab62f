/*
 * Takes TCP connections, makes room for them, starts TLS and answers the requests they deliver.
 * Each accepted socket is wrapped in an HttpConnection and entered in both the full list and the
 * per-address table; its closed signal takes it out of both, and the two must stay in step. A
 * request goes through the router to a handler that answers at once or later, and either way the
 * reply ends in _send, which logs it and hands it to the connection.
 */
#include "http/api_server.h"

#include "http/api_error.h"
#include "http/http_connection.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QSslSocket>

Q_LOGGING_CATEGORY(lcApiServer, "ApiServer")

ApiServer::ApiServer(Router router, QSslConfiguration tls, ConnectionLimits limits, QObject* parent)
    : QTcpServer(parent), _router(std::move(router)), _tls(std::move(tls)), _limits(limits) {}

// The connections are children, deleted by the QObject base only after this class's own members
// are gone. Cutting their signals first keeps a late closed from reaching _forget and the
// destroyed lists.
ApiServer::~ApiServer() {
    for (HttpConnection* connection : std::as_const(_connections))
        disconnect(connection, nullptr, this, nullptr);
}

quint16 ApiServer::listenOn(const QHostAddress& address, quint16 port) {
    setMaxPendingConnections(_limits.maxConnections);
    return listen(address, port) ? serverPort() : 0;
}

void ApiServer::incomingConnection(qintptr descriptor) {
    auto* socket = new QSslSocket;
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    const QHostAddress peer = socket->peerAddress();
    const QList<HttpConnection*> sameAddress = _byAddress.value(peer);
    // The address limit comes first because an eviction there also frees a place in the total.
    // With the default limits, an address holding 64 of 512 connections loses its idlest one, the
    // total drops to 511 and no second connection is closed.
    const bool roomForAddress =
        sameAddress.size() < _limits.maxConnectionsPerAddress || _evictIdlest(sameAddress);
    const bool roomInTotal = roomForAddress && (_connections.size() < _limits.maxConnections ||
                                                _evictIdlest(_connections));
    if (!roomInTotal) {
        qCWarning(lcApiServer).noquote() << "⚠️ connection refused: every connection is busy";
        socket->abort();
        delete socket;
        return;
    }

    socket->setSslConfiguration(_tls);
    socket->setReadBufferSize(_limits.request.maxHeadBytes + _limits.request.maxBodyBytes);
    auto* connection = new HttpConnection(
        socket, _limits.request, _limits.idleTimeoutMs,
        [this](HttpConnection* c, const IncomingRequest& request) { _onRequest(c, request); },
        this);
    connect(connection, &HttpConnection::closed, this, &ApiServer::_forget);
    _connections.append(connection);
    _byAddress[peer].append(connection);
    // Started last, so that a failed handshake finds the connection already registered and its
    // closed signal connected.
    socket->startServerEncryption();
}

bool ApiServer::_evictIdlest(const QList<HttpConnection*>& candidates) {
    HttpConnection* idlest = nullptr;
    for (HttpConnection* connection : candidates) {
        if (connection->isIdle() && (!idlest || connection->idleMs() > idlest->idleMs()))
            idlest = connection;
    }
    if (!idlest)
        return false;
    // Done after the loop because closed runs _forget at once, which removes an entry from
    // _connections, possibly the very list candidates refers to.
    idlest->close(); // emits closed, which forgets it
    return true;
}

void ApiServer::_forget(HttpConnection* connection) {
    _connections.removeOne(connection);
    auto it = _byAddress.find(connection->peer());
    if (it != _byAddress.end()) {
        it->removeOne(connection);
        if (it->isEmpty())
            _byAddress.erase(it);
    }
    // The signal is emitted from inside the connection's own methods, so deleting it here directly
    // would pull the object from under them.
    connection->deleteLater();
}

void ApiServer::_onRequest(HttpConnection* connection, const IncomingRequest& request) {
    const QString path = QString::fromLatin1(request.path());
    const Router::Match match = _router.match(Router::methodOf(request.method), path);
    if (match.deferredHandler) {
        QPointer<HttpConnection> alive(connection);
        // The answer may come after the client has gone; then there is nobody to tell.
        Router::Respond respond = [this, alive, request](const ApiReply& reply) {
            // A connection that is closed but not yet deleted still passes this check; its
            // answer() then drops the reply.
            if (alive)
                _send(alive, request, reply);
        };
        // A refusal thrown before the handler handed its work on is answered here; a handler
        // that did hand it on answers through `respond` and never also throws.
        const ApiReply refusal = Router::guarded(
            [&] {
                (*match.deferredHandler)(ApiRequest(request, match.params), respond);
                // Status 0 stands for "nothing to send yet" and is filtered out below.
                return ApiReply{0, {}};
            },
            path);
        if (refusal.status != 0)
            respond(refusal);
        return;
    }
    if (match.handler) {
        _send(connection, request,
              Router::guarded([&] { return (*match.handler)(ApiRequest(request, match.params)); },
                              path));
        return;
    }
    _send(connection, request,
          match.pathKnown ? ApiReply::failure(405, "METHOD_NOT_ALLOWED", "Method not allowed")
                          : ApiReply::failure(404, "NOT_FOUND", "Not found"));
}

void ApiServer::_send(HttpConnection* connection, const IncomingRequest& request,
                      const ApiReply& reply) {
    const char* mark = reply.status < 400 ? "✅" : reply.status < 500 ? "⚠️" : "❌";
    qCInfo(lcApiServer).noquote() << mark << reply.status << QString::fromLatin1(request.method)
                                  << QString::fromLatin1(request.path()) << reply.errorCode();
    // The head announces the same keepAlive that the connection then acts on, so both must get one
    // value.
    connection->answer(reply.head(request.keepAlive), reply.body(), request.keepAlive);
}
