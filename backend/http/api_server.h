#pragma once

#include "http/router.h"

#include <QAbstractHttpServer>

// The HTTPS front: dispatches each request through the Router, turns refusals and faults into
// envelopes and logs one line per request (method, path, status; never headers or bodies).
class ApiServer : public QAbstractHttpServer {
    Q_OBJECT

public:
    explicit ApiServer(Router router, QObject* parent = nullptr);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    ApiReply _dispatch(const QHttpServerRequest& request);
    void _send(const QHttpServerRequest& request, QTcpSocket* socket, const ApiReply& reply);

    Router _router;
};
