#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class CancelToken;

using QueryParameters = QList<QPair<QString, QString>>;
using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// What the auth interceptor keeps with a request on its way.
struct RequestAuthorization {
    // False for the calls made without a session (sign-in, registration, refresh).
    bool required = true;
    // The access token the request went out with: tells a refused token from one that has been
    // replaced since.
    std::optional<QString> usedAccessToken;
    // Set on the one resend after a newer pair; a second refusal is not sent again.
    bool retried = false;
};

// One request as it travels through the interceptor chain. `path` is relative to the client's
// base URL and may itself hold a query.
struct HttpRequest {
    QByteArray method;
    QString path;
    QueryParameters query;
    HttpHeaders headers;
    // Sent as JSON when present; absent means no body. An object's members named in
    // `bodyOrder` go out first, in that order (JSON objects in Qt are sorted by name).
    std::optional<QJsonValue> body;
    QStringList bodyOrder;
    // A per-call limit on sending and receiving; replaces the client's receive timeout.
    std::optional<std::chrono::milliseconds> timeout;
    RequestAuthorization authorization;
    std::shared_ptr<CancelToken> cancelToken;

    // Header names compare without regard to letter case; set replaces.
    void setHeader(const QByteArray& name, const QByteArray& value);
    std::optional<QByteArray> header(const QByteArray& name) const;
    void removeHeader(const QByteArray& name);
};

// The decoded answer: JSON when the content type says so and the body is not empty, otherwise
// the body as text (invalid UTF-8 replaced); Undefined when there was no body at all.
struct HttpResponse {
    int status = 0;
    QByteArray contentType;
    QJsonValue data = QJsonValue(QJsonValue::Undefined);
    // The body as received, for what decoding loses (the order of an object's members).
    QByteArray body;
    HttpRequest request;
};
