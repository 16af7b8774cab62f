/*
 * Builds answers in the JSON envelope and turns them into the bytes of an HTTP response. Each way
 * of making a reply puts the same status into the reply and its envelope; an ApiError takes the
 * failure path and adds its wait time.
 */
#include "http/api_reply.h"

#include "http/api_error.h"
#include "http/http_status.h"

#include <QJsonDocument>

ApiReply ApiReply::ok(const QJsonValue& data, const QString& message) {
    return {200, QJsonObject{{"code", 200}, {"msg", message}, {"data", data}}};
}

ApiReply ApiReply::failure(int status, const QString& errorCode, const QString& message,
                           const QJsonObject& fieldErrors) {
    QJsonObject data{{"error_code", errorCode}};
    // The errors key is present only when fields were refused, so a plain 404 carries error_code
    // alone.
    if (!fieldErrors.isEmpty())
        data.insert("errors", fieldErrors);
    return {status, QJsonObject{{"code", status}, {"msg", message}, {"data", data}}};
}

ApiReply ApiReply::from(const ApiError& error) {
    ApiReply reply =
        failure(error.status(), error.errorCode(), error.message(), error.fieldErrors());
    reply.retryAfterSeconds = error.retryAfterSeconds();
    return reply;
}

QString ApiReply::errorCode() const {
    return envelope.value("data").toObject().value("error_code").toString();
}

QByteArray ApiReply::body() const {
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

// Serialises the body once just to count its bytes, so the envelope must not change between this
// call and the body() that is sent after it.
QByteArray ApiReply::head(bool keepAlive) const {
    QByteArray head = HttpStatus::statusLine(status) +
                      "Content-Type: application/json\r\n"
                      // Answers may carry tokens or key material: no cache may keep them.
                      "Cache-Control: no-store\r\nContent-Length: " +
                      QByteArray::number(body().size()) + "\r\n";
    if (retryAfterSeconds > 0)
        head += "Retry-After: " + QByteArray::number(retryAfterSeconds) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    return head + "\r\n";
}
