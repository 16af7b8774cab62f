#include "http/api_request.h"

#include "http/api_error.h"

#include <QHttpServerRequest>
#include <QJsonDocument>
#include <QJsonParseError>

ApiRequest::ApiRequest(const QHttpServerRequest& raw, QStringList pathParams)
    : _raw(raw), _pathParams(std::move(pathParams)) {}

QByteArray ApiRequest::header(QByteArrayView name) const {
    const auto headers = _raw.headers();
    for (const auto& [key, value] : headers) {
        if (QByteArrayView(key).compare(name, Qt::CaseInsensitive) == 0)
            return value;
    }
    return {};
}

QUrlQuery ApiRequest::query() const {
    return _raw.query();
}

QHostAddress ApiRequest::peer() const {
    return _raw.remoteAddress();
}

QJsonObject ApiRequest::jsonBody() const {
    const QByteArray body = _raw.body();
    if (body.trimmed().isEmpty())
        return {};
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(body, &parseError);
    if (parseError.error != QJsonParseError::NoError)
        throw ApiError(400, "VALIDATION_ERROR",
                       "Invalid user data: the request body is not valid JSON");
    if (!document.isObject())
        throw ApiError(400, "VALIDATION_ERROR",
                       "Invalid user data: the request body must be a JSON object");
    return document.object();
}

QString ApiRequest::bearerToken() const {
    const QByteArray value = header("Authorization").trimmed();
    constexpr QByteArrayView scheme = "Bearer ";
    if (value.size() <= scheme.size() ||
        QByteArrayView(value).first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return {};
    return QString::fromLatin1(value.mid(scheme.size()).trimmed());
}
