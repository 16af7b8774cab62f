#include "http/router.h"

#include <QUrl>

QStringList Router::split(const QString& path) {
    QStringList segments = path.split(u'/', Qt::SkipEmptyParts);
    return segments;
}

void Router::add(Method method, const QString& pattern, Handler handler) {
    _routes.append({method, split(pattern), std::move(handler)});
}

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
        result.pathKnown = true;
        if (route.method == method) {
            result.handler = &route.handler;
            result.params = std::move(params);
            return result;
        }
    }
    return result;
}
