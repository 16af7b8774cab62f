/*
 * Converts between Qt's values and their wire forms: it joins URLs, writes JSON with a chosen
 * member order and decodes bodies by content type. Scalars travel through QJsonDocument inside a
 * one-element array in both directions. The functions keep no state between calls.
 */
#include "services/http/http_codec.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>

namespace HttpCodec {

QUrl requestUrl(const QUrl& baseUrl, const QString& path, const QueryParameters& query) {
    QString text = baseUrl.toString(QUrl::FullyEncoded) + path;

    const qsizetype schemeEnd = text.indexOf(QStringLiteral("://"));
    // The search starts behind "://" so that its slashes survive: for "https" schemeEnd is 5 and
    // from is 8.
    const qsizetype from = schemeEnd < 0 ? 0 : schemeEnd + 3;
    qsizetype queryStart = text.indexOf(QLatin1Char('?'), from);
    if (queryStart < 0)
        queryStart = text.size();
    QString head = text.left(queryStart);
    QString rest = head.mid(from);
    // Repeated because one pass only turns "////" into "//". A base ending in "/api/" and the path
    // "/keys" thus give "/api/keys"; text from the first "?" on is left alone.
    while (rest.contains(QStringLiteral("//")))
        rest.replace(QStringLiteral("//"), QStringLiteral("/"));
    text = head.left(from) + rest + text.mid(queryStart);

    if (!query.isEmpty()) {
        QStringList pairs;
        pairs.reserve(query.size());
        for (const auto& [key, value] : query) {
            // Encoding key and value separately keeps a "&" or "=" inside them from splitting the
            // pair: "a&b" becomes "a%26b".
            pairs << QString::fromLatin1(QUrl::toPercentEncoding(key)) + QLatin1Char('=') +
                         QString::fromLatin1(QUrl::toPercentEncoding(value));
        }
        text += (path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?')) +
                pairs.join(QLatin1Char('&'));
    }
    return QUrl(text, QUrl::TolerantMode);
}

// The order applies to the top level only; nested objects keep Qt's sorting by name.
QByteArray encodeJson(const QJsonValue& value, const QStringList& memberOrder) {
    if (value.isObject() && !memberOrder.isEmpty()) {
        const QJsonObject object = value.toObject();
        QStringList names;
        // Names the object lacks and repeated names are skipped: the order b, x, b on an object
        // with a, b and c gives b, a, c.
        for (const QString& name : memberOrder) {
            if (object.contains(name) && !names.contains(name))
                names << name;
        }
        for (const QString& name : object.keys()) {
            if (!names.contains(name))
                names << name;
        }
        QByteArrayList members;
        for (const QString& name : names) {
            // A one-member object written by Qt, without its braces: name and value escaped.
            const QByteArray one = QJsonDocument(QJsonObject{{name, object.value(name)}})
                                       .toJson(QJsonDocument::Compact);
            // Drops the outer braces: {"a":1} has 7 bytes, and the 5 from index 1 are "a":1.
            members << one.mid(1, one.size() - 2);
        }
        return '{' + members.join(',') + '}';
    }
    if (value.isObject())
        return QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact);
    if (value.isArray())
        return QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact);
    // QJsonDocument holds only objects and arrays: write the scalar as a one-element array.
    const QByteArray wrapped = QJsonDocument(QJsonArray{value.isUndefined() ? QJsonValue() : value})
                                   .toJson(QJsonDocument::Compact);
    // Strips the brackets, so [42] becomes 42; an undefined value is written as null.
    return wrapped.mid(1, wrapped.size() - 2);
}

bool isJsonContentType(const QByteArray& contentType) {
    const QByteArray mediaType = contentType.split(';').first().trimmed().toLower();
    return mediaType == "application/json" || mediaType == "text/json" ||
           mediaType.endsWith("+json");
}

QJsonValue decodeBody(const QByteArray& contentType, const QByteArray& body) {
    if (body.isEmpty())
        return QJsonValue(QJsonValue::Undefined);
    if (isJsonContentType(contentType)) {
        if (body.trimmed().isEmpty())
            return QJsonValue(QJsonValue::Undefined);
        // Wrapped in an array so that a top-level scalar parses too; exactly one element means
        // the body was exactly one JSON value.
        QJsonParseError error;
        const QJsonDocument document = QJsonDocument::fromJson('[' + body + ']', &error);
        if (error.error == QJsonParseError::NoError && document.isArray() &&
            document.array().size() == 1)
            return document.array().first();
    }
    // Also reached by a JSON body such as 1,2 which, once wrapped, has two elements instead of
    // one.
    return QJsonValue(QString::fromUtf8(body));
}

} // namespace HttpCodec
