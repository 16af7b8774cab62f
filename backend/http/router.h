#pragma once

#include "http/api_reply.h"
#include "http/api_request.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Maps a method and a path to a handler. Patterns are written as paths whose segments are
// either literal text or "{}", which captures one non-empty segment (percent-decoded).
class Router {
public:
    enum class Method { Get, Post, Put, Delete, Patch, Other };
    // Answers at once.
    using Handler = std::function<ApiReply(const ApiRequest&)>;
    // Answers later, on the server's thread, through the given callback (exactly once).
    using Respond = std::function<void(const ApiReply&)>;
    using DeferredHandler = std::function<void(const ApiRequest&, Respond)>;

    struct Match {
        const Handler* handler = nullptr;                 // set for a route that answers at once
        const DeferredHandler* deferredHandler = nullptr; // set for one that answers later
        bool pathKnown = false; // some route has this path, perhaps for another method
        QStringList params;
    };

    static Method methodOf(QByteArrayView name);

    void add(Method method, const QString& pattern, Handler handler);
    void addDeferred(Method method, const QString& pattern, DeferredHandler handler);
    Match match(Method method, const QString& encodedPath) const;

    // Runs a handler body and turns what it throws into the failure envelope: an ApiError into
    // its own answer, anything else into a logged 500.
    static ApiReply guarded(const std::function<ApiReply()>& body, const QString& path);

private:
    struct Route {
        Method method;
        QStringList segments;
        Handler handler;
        DeferredHandler deferredHandler;
    };
    static QStringList split(const QString& path);

    QList<Route> _routes;
};
