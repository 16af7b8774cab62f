#include "http/api_server.h"

#include "http/api_error.h"

#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QLoggingCategory>
#include <QMetaEnum>
#include <QTcpSocket>

Q_LOGGING_CATEGORY(lcApiServer, "ApiServer")

namespace {
QString methodName(QHttpServerRequest::Method method) {
    return QString::fromLatin1(QMetaEnum::fromType<QHttpServerRequest::Method>().valueToKey(
                                   static_cast<int>(method)))
        .toUpper();
}
} // namespace

ApiServer::ApiServer(Router router, QObject* parent)
    : QAbstractHttpServer(parent), _router(std::move(router)) {}

bool ApiServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    _send(request, socket, _dispatch(request));
    return true;
}

void ApiServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    _send(request, socket, ApiReply::failure(404, "NOT_FOUND", "Not found"));
}

ApiReply ApiServer::_dispatch(const QHttpServerRequest& request) {
    const QString path = request.url().path(QUrl::FullyEncoded);
    const Router::Match match = _router.match(request.method(), path);
    if (!match.handler) {
        return match.pathKnown ? ApiReply::failure(405, "METHOD_NOT_ALLOWED", "Method not allowed")
                               : ApiReply::failure(404, "NOT_FOUND", "Not found");
    }
    try {
        return (*match.handler)(ApiRequest(request, match.params));
    } catch (const ApiError& error) {
        return ApiReply::from(error);
    } catch (const std::exception& error) {
        qCCritical(lcApiServer).noquote() << "❌ handler failed on" << path << ":" << error.what();
        return ApiReply::failure(500, "INTERNAL_ERROR", "Internal server error");
    }
}

void ApiServer::_send(const QHttpServerRequest& request, QTcpSocket* socket,
                      const ApiReply& reply) {
    const char* mark = reply.status < 400 ? "✅" : reply.status < 500 ? "⚠️" : "❌";
    qCInfo(lcApiServer).noquote() << mark << reply.status << methodName(request.method())
                                  << request.url().path(QUrl::FullyEncoded)
                                  << reply.envelope.value("data")["error_code"].toString();
    const QByteArray body = QJsonDocument(reply.envelope).toJson(QJsonDocument::Compact);
    auto responder = makeResponder(request, socket);
    // Answers may carry tokens or key material: no cache may keep them.
    responder.write(body, {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}},
                    static_cast<QHttpServerResponder::StatusCode>(reply.status));
}
