#include "app/session_route_watcher.h"

#include "app/holder_follow.h"
#include "bloc/state_holder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionRouteWatcher, "SessionRouteWatcher")

namespace {
QString kindOf(const QObject* holder) {
    return holder ? holder->property("state").toMap().value(QStringLiteral("kind")).toString()
                  : QString();
}
} // namespace

SessionRouteWatcher::SessionRouteWatcher(QObject* parent) : QObject(parent) {}

void SessionRouteWatcher::setAuth(QObject* auth) {
    if (!followHolder(_auth, auth, this, &SessionRouteWatcher::onStateChanged))
        return;
    _previous = kindOf(auth);
    emit authChanged();
}

bool SessionRouteWatcher::endsSession(const QString& previous, const QString& next) {
    return (previous == u"AuthAuthenticated" || previous == u"AuthLoggingOut") &&
           next == u"AuthUnauthenticated";
}

bool SessionRouteWatcher::returnsToFirstRoute(const QString& previous, const QString& next) {
    const bool signedIn = previous == u"AuthUnauthenticated" && next == u"AuthAuthenticated";
    return endsSession(previous, next) || signedIn;
}

void SessionRouteWatcher::onStateChanged() {
    const QString next = kindOf(_auth);
    const QString previous = std::exchange(_previous, next);
    if (!returnsToFirstRoute(previous, next))
        return;
    qCInfo(lcSessionRouteWatcher).noquote()
        << "↩️" << previous << "→" << next << ": back to the first route";
    QPointer self(this);
    emit returnToFirstRoute();
    if (self && endsSession(previous, next))
        emit sessionEnded();
}
