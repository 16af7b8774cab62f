#include "http/api_reply.h"

#include "http/api_error.h"

ApiReply ApiReply::ok(const QJsonValue& data, const QString& message) {
    return {200, QJsonObject{{"code", 200}, {"msg", message}, {"data", data}}};
}

ApiReply ApiReply::failure(int status, const QString& errorCode, const QString& message,
                           const QJsonObject& fieldErrors) {
    QJsonObject data{{"error_code", errorCode}};
    if (!fieldErrors.isEmpty())
        data.insert("errors", fieldErrors);
    return {status, QJsonObject{{"code", status}, {"msg", message}, {"data", data}}};
}

ApiReply ApiReply::from(const ApiError& error) {
    return failure(error.status(), error.errorCode(), error.message(), error.fieldErrors());
}
