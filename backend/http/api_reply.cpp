/*
 * Builds the JSON envelope and turns it into the bytes of an HTTP/1.1 answer. A thrown ApiError
 * goes through the same failure builder as a direct refusal, so both reach the client in one
 * shape. Head and body are serialised by separate calls that each read the envelope, so it must
 * not change between them, or Content-Length would no longer fit the body.
 */
#include "http/api_reply.h"

#include "http/api_error.h"

#include <QJsonDocument>

namespace {
const char* reasonPhrase(int status) {
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 409:
        return "Conflict";
    case 411:
        return "Length Required";
    case 413:
        return "Content Too Large";
    case 422:
        return "Unprocessable Content";
    case 429:
        return "Too Many Requests";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 505:
        return "HTTP Version Not Supported";
    default:
        // A status without a case of its own still gets a phrase, so 418 would go out as "HTTP/1.1
        // 418 Status".
        return "Status";
    }
}
} // namespace

ApiReply ApiReply::ok(const QJsonValue& data, const QString& message) {
    return {200, QJsonObject{{"code", 200}, {"msg", message}, {"data", data}}};
}

ApiReply ApiReply::failure(int status, const QString& errorCode, const QString& message,
                           const QJsonObject& fieldErrors) {
    QJsonObject data{{"error_code", errorCode}};
    // The "errors" key is left out when there are no field errors, so a reader of the envelope
    // must treat it as optional.
    if (!fieldErrors.isEmpty())
        data.insert("errors", fieldErrors);
    return {status, QJsonObject{{"code", status}, {"msg", message}, {"data", data}}};
}

ApiReply ApiReply::from(const ApiError& error) {
    ApiReply reply =
        failure(error.status(), error.errorCode(), error.message(), error.fieldErrors());
    // failure() takes no waiting time, so it is copied over here; without this the Retry-After
    // header would be lost.
    reply.retryAfterSeconds = error.retryAfterSeconds();
    return reply;
}

QString ApiReply::errorCode() const {
    // Qt's JSON getters give empty values for a missing key or another type, so a success reply
    // without an error code yields an empty string.
    return envelope.value("data").toObject().value("error_code").toString();
}

QByteArray ApiReply::body() const {
    return QJsonDocument(envelope).toJson(QJsonDocument::Compact);
}

QByteArray ApiReply::head(bool keepAlive) const {
    // The body is serialised here just to be measured; the size counts UTF-8 bytes, so an "é" adds
    // 2.
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + ' ' + reasonPhrase(status) +
                      "\r\nContent-Type: application/json\r\n"
                      // Answers may carry tokens or key material: no cache may keep them.
                      "Cache-Control: no-store\r\nContent-Length: " +
                      QByteArray::number(body().size()) + "\r\n";
    if (retryAfterSeconds > 0)
        head += "Retry-After: " + QByteArray::number(retryAfterSeconds) + "\r\n";
    head += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    return head + "\r\n";
}
