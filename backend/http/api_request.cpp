/*
 * Gives route handlers the decoded parts of a raw request; nothing is cached, so each call decodes
 * again, and a bad body surfaces as an ApiError.
 */
#include "http/api_request.h"

#include "http/api_error.h"

#include <QJsonDocument>
#include <QJsonParseError>

ApiRequest::ApiRequest(IncomingRequest raw, QStringList pathParams)
    : _raw(std::move(raw)), _pathParams(std::move(pathParams)) {}

QUrlQuery ApiRequest::query() const {
    return QUrlQuery(QString::fromLatin1(_raw.query()));
}

QJsonObject ApiRequest::jsonBody() const {
    const QByteArray& body = _raw.body;
    // Blank text is not valid JSON and would be refused below, so it is caught first.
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
    // The value must be longer than the 7-byte scheme, which also keeps first() in range. A bare
    // "Bearer " was trimmed to 6 bytes and gives an empty token.
    if (value.size() <= scheme.size() ||
        QByteArrayView(value).first(scheme.size()).compare(scheme, Qt::CaseInsensitive) != 0)
        return {};
    return QString::fromLatin1(value.mid(scheme.size()).trimmed());
}
