#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

class ApiError;

// One answer in the backend's envelope: {"code": <status>, "msg": <text>, "data": <value>}.
// The envelope's code always equals the HTTP status.
struct ApiReply {
    int status = 200;
    QJsonObject envelope;
    qint64 retryAfterSeconds = 0; // sent as Retry-After when above 0

    static ApiReply ok(const QJsonValue& data, const QString& message = QStringLiteral("OK"));
    static ApiReply failure(int status, const QString& errorCode, const QString& message,
                            const QJsonObject& fieldErrors = {});
    static ApiReply from(const ApiError& error);

    QString errorCode() const;
    QByteArray body() const;
    // The status line and header fields for body(), ending in the blank line.
    QByteArray head(bool keepAlive) const;
};
