/*
 * Compares each new authentication kind with the one before it and turns certain pairs into
 * navigation signals. setAuth records the starting kind, and onStateChanged then moves _previous
 * forward on every notification, including those that lead to no signal.
 */
#include "app/session_route_watcher.h"

#include "app/holder_follow.h"
#include "bloc/auth/auth_contract.h"
#include "bloc/state_holder.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionRouteWatcher, "SessionRouteWatcher")

namespace Auth = AuthContract;

SessionRouteWatcher::SessionRouteWatcher(QObject* parent) : QObject(parent) {}

void SessionRouteWatcher::setAuth(QObject* auth) {
    if (!followHolder(_auth, auth, this, &SessionRouteWatcher::onStateChanged))
        return;
    // Taking the current kind as the starting point keeps attachment from looking like a
    // transition: a holder that is already authenticated does not trigger a sign-in.
    _previous = holderKind(auth);
    emit authChanged();
}

// A sign-out through authenticated, loggingOut, unauthenticated matches only on its last step, so
// it is reported once.
bool SessionRouteWatcher::endsSession(const QString& previous, const QString& next) {
    return (previous == Auth::Kind::authenticated || previous == Auth::Kind::loggingOut) &&
           next == Auth::Kind::unauthenticated;
}

bool SessionRouteWatcher::returnsToFirstRoute(const QString& previous, const QString& next) {
    // Only unauthenticated to authenticated is a sign-in. Reaching authenticated from another
    // kind, such as loggingOut, leaves the route alone.
    const bool signedIn =
        previous == Auth::Kind::unauthenticated && next == Auth::Kind::authenticated;
    return endsSession(previous, next) || signedIn;
}

void SessionRouteWatcher::onStateChanged() {
    const QString next = holderKind(_auth);
    // _previous is updated before any signal goes out, so a state change caused by a receiver is
    // compared with the right kind.
    const QString previous = std::exchange(_previous, next);
    if (!returnsToFirstRoute(previous, next))
        return;
    qCInfo(lcSessionRouteWatcher).noquote()
        << "↩️" << previous << "→" << next << ": back to the first route";
    // A receiver of returnToFirstRoute may delete this object; the guard keeps the second signal
    // from being emitted on a destroyed one.
    QPointer self(this);
    emit returnToFirstRoute();
    if (self && endsSession(previous, next))
        emit sessionEnded();
}
