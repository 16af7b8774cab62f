#pragma once

#include "services/http/http_request.h"

#include <QByteArray>
#include <QJsonValue>
#include <QStringList>
#include <QUrl>

// The wire forms of HttpClient: request URLs, JSON request bodies and decoded response bodies.
namespace HttpCodec {

// Base URL + path as text, doubled slashes after "://" collapsed, then the URL-encoded query
// appended after "?" (or "&" when the path already holds a query).
QUrl requestUrl(const QUrl& baseUrl, const QString& path, const QueryParameters& query);

// Compact JSON text of any value, scalars included.
// Compact JSON. An object's members named in `memberOrder` come first, in that order; the rest
// follow sorted by name.
QByteArray encodeJson(const QJsonValue& value, const QStringList& memberOrder = {});

// application/json, text/json or any "+json" media type, parameters ignored.
bool isJsonContentType(const QByteArray& contentType);

// JSON when the content type says so, otherwise text (invalid UTF-8 replaced). No body, or a
// blank JSON body, is Undefined. A JSON body that does not parse stays text, so that callers see
// a body they cannot read rather than a made-up value.
QJsonValue decodeBody(const QByteArray& contentType, const QByteArray& body);

} // namespace HttpCodec
