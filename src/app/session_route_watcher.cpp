#include "app/session_route_watcher.h"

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
    if (auth == _auth)
        return;
    if (_auth)
        disconnect(_auth, nullptr, this, nullptr);
    _auth = auth;
    _previous = kindOf(auth);
    if (auto* holder = qobject_cast<StateHolder*>(auth))
        connect(holder, &StateHolder::stateChanged, this, &SessionRouteWatcher::onStateChanged);
    emit authChanged();
}

bool SessionRouteWatcher::returnsToFirstRoute(const QString& previous, const QString& next) {
    const bool signedOut = (previous == u"AuthAuthenticated" || previous == u"AuthLoggingOut") &&
                           next == u"AuthUnauthenticated";
    const bool signedIn = previous == u"AuthUnauthenticated" && next == u"AuthAuthenticated";
    return signedOut || signedIn;
}

void SessionRouteWatcher::onStateChanged() {
    const QString next = kindOf(_auth);
    const QString previous = std::exchange(_previous, next);
    if (!returnsToFirstRoute(previous, next))
        return;
    qCInfo(lcSessionRouteWatcher).noquote()
        << "↩️" << previous << "→" << next << ": back to the first route";
    emit returnToFirstRoute();
}
