/*
 * Keeps routes in the order they were added and finds the one for a request by comparing path
 * segments. Patterns and request paths are cut up by the same split, so leading, trailing and
 * doubled slashes make no difference. The pointers in a Match lead into the route list, so adding
 * a route afterwards can leave them dangling. guarded stands apart from the lookup and turns
 * exceptions into replies.
 */
#include "http/router.h"

#include "http/api_error.h"

#include <QLoggingCategory>
#include <QUrl>

Q_LOGGING_CATEGORY(lcRouter, "Router")

QStringList Router::split(const QString& path) {
    QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    return segments;
}

Router::Method Router::methodOf(QByteArrayView name) {
    if (name == "GET")
        return Method::Get;
    if (name == "POST")
        return Method::Post;
    if (name == "PUT")
        return Method::Put;
    if (name == "DELETE")
        return Method::Delete;
    if (name == "PATCH")
        return Method::Patch;
    return Method::Other;
}

void Router::add(Method method, const QString& pattern, Handler handler) {
    _routes.append({method, split(pattern), std::move(handler), {}});
}

void Router::addDeferred(Method method, const QString& pattern, DeferredHandler handler) {
    _routes.append({method, split(pattern), {}, std::move(handler)});
}

// The first added route that fits both path and method wins, so a literal pattern must be added
// before a "{}" pattern that also covers it. With the pattern "/keys/{}", the path "/keys/a%2Fb"
// gives the single parameter "a/b".
Router::Match Router::match(Method method, const QString& encodedPath) const {
    // Split before decoding so that an encoded "/" stays inside its segment.
    const QStringList encoded = split(encodedPath);
    QStringList segments;
    segments.reserve(encoded.size());
    for (const QString& part : encoded)
        segments.append(QUrl::fromPercentEncoding(part.toLatin1()));

    Match result;
    for (const Route& route : _routes) {
        if (route.segments.size() != segments.size())
            continue;
        QStringList params;
        bool same = true;
        for (qsizetype i = 0; i < segments.size() && same; ++i) {
            if (route.segments[i] == u"{}")
                params.append(segments[i]);
            else
                same = route.segments[i] == segments[i];
        }
        if (!same)
            continue;
        // Set before the method is compared, so that a caller can tell a wrong method from an
        // unknown path.
        result.pathKnown = true;
        if (route.method == method && method != Method::Other) {
            if (route.deferredHandler)
                result.deferredHandler = &route.deferredHandler;
            else
                result.handler = &route.handler;
            result.params = std::move(params);
            return result;
        }
    }
    return result;
}

ApiReply Router::guarded(const std::function<ApiReply()>& body, const QString& path) {
    try {
        return body();
    } catch (const ApiError& error) {
        return ApiReply::from(error);
    } catch (const std::exception& error) {
        // The exception's text goes to the log only; the client gets the fixed message below.
        qCCritical(lcRouter).noquote() << "❌ handler failed on" << path << ":" << error.what();
        return ApiReply::failure(500, "INTERNAL_ERROR", "Internal server error");
    }
}
