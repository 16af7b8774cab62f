#pragma once

#include "http/connection_limits.h"
#include "http/router.h"

#include <QHash>
#include <QList>
#include <QSslConfiguration>
#include <QTcpServer>

class HttpConnection;
struct IncomingRequest;

// The HTTPS front: accepts connections within the limits, dispatches each request through the
// Router, turns refusals and faults into envelopes and logs one line per request (method, path,
// status; never headers or bodies).
//
// A connection beyond a limit makes room by closing the longest-idle connection (of the same
// address when the per-address limit is reached); only when every connection is busy is the
// newcomer turned away. So idle connections, however many, never lock new clients out.
class ApiServer : public QTcpServer {
    Q_OBJECT

public:
    ApiServer(Router router, QSslConfiguration tls, ConnectionLimits limits,
              QObject* parent = nullptr);
    ~ApiServer() override;

    // Listens and gives the port, or 0 when it cannot.
    quint16 listenOn(const QHostAddress& address, quint16 port);
    int connectionCount() const { return int(_connections.size()); }

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    void _onRequest(HttpConnection* connection, const IncomingRequest& request);
    void _send(HttpConnection* connection, const IncomingRequest& request, const ApiReply& reply);
    void _forget(HttpConnection* connection);
    // Closes the longest-idle connection among `candidates`; false when all are busy.
    bool _evictIdlest(const QList<HttpConnection*>& candidates);

    Router _router;
    QSslConfiguration _tls;
    ConnectionLimits _limits;
    QList<HttpConnection*> _connections;
    QHash<QHostAddress, QList<HttpConnection*>> _byAddress;
};
