#pragma once

#include "http/incoming_request.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QUrlQuery>

// A request as the route handlers see it: the captured path segments plus checked access to
// headers, query and the JSON body. A copy stays valid after the connection has gone.
class ApiRequest {
public:
    ApiRequest(IncomingRequest raw, QStringList pathParams);

    const QString& pathParam(qsizetype index) const { return _pathParams.at(index); }
    // Header value by name, compared without regard to letter case; empty when absent.
    QByteArray header(QByteArrayView name) const { return _raw.header(name); }
    QUrlQuery query() const;
    QHostAddress peer() const { return _raw.peer; }

    // The body as a JSON object. An empty body is an empty object; anything that is not a JSON
    // object is refused with a 400 envelope.
    QJsonObject jsonBody() const;
    // The token of an "Authorization: Bearer <token>" header, or empty.
    QString bearerToken() const;

private:
    IncomingRequest _raw;
    QStringList _pathParams;
};
