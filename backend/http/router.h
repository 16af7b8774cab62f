#pragma once

#include "http/api_reply.h"
#include "http/api_request.h"

#include <QHttpServerRequest>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Maps a method and a path to a handler. Patterns are written as paths whose segments are
// either literal text or "{}", which captures one non-empty segment (percent-decoded).
class Router {
public:
    using Method = QHttpServerRequest::Method;
    using Handler = std::function<ApiReply(const ApiRequest&)>;

    struct Match {
        const Handler* handler = nullptr; // null when nothing answers
        bool pathKnown = false;           // some route has this path, perhaps for another method
        QStringList params;
    };

    void add(Method method, const QString& pattern, Handler handler);
    Match match(Method method, const QString& encodedPath) const;

private:
    struct Route {
        Method method;
        QStringList segments;
        Handler handler;
    };
    static QStringList split(const QString& path);

    QList<Route> _routes;
};
