/*
 * Compares each new authentication state with the one before it and emits signals for the steps
 * that count as a sign-in or sign-out. `setAuth` chooses the holder to follow and records its
 * current state as the starting point.
 */
#include "app/session_route_watcher.h"

#include "app/holder_provider.h"
#include "bloc/auth/auth_bloc.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSessionRouteWatcher, "SessionRouteWatcher")

SessionRouteWatcher::SessionRouteWatcher(QObject* parent) : QObject(parent) {
    if (HolderProvider* holders = HolderProvider::installed())
        setAuth(holders->auth());
}

void SessionRouteWatcher::setAuth(AuthBloc* auth) {
    if (auth == _auth)
        return;
    if (_auth)
        disconnect(_auth, nullptr, this, nullptr);
    _auth = auth;
    if (!auth)
        return;
    // Without this the first change would be compared with a stale or default state.
    _previous = auth->state();
    connect(auth, &AuthBloc::stateChanged, this, &SessionRouteWatcher::onStateChanged);
}

bool SessionRouteWatcher::endsSession(const AuthState& previous, const AuthState& next) {
    // Logging out counts as signed in, so Authenticated, LoggingOut, Unauthenticated ends the
    // session once, at the last step.
    const bool wasSignedIn = std::holds_alternative<AuthAuthenticated>(previous) ||
                             std::holds_alternative<AuthLoggingOut>(previous);
    return wasSignedIn && std::holds_alternative<AuthUnauthenticated>(next);
}

bool SessionRouteWatcher::returnsToFirstRoute(const AuthState& previous, const AuthState& next) {
    const bool signedIn = std::holds_alternative<AuthUnauthenticated>(previous) &&
                          std::holds_alternative<AuthAuthenticated>(next);
    return endsSession(previous, next) || signedIn;
}

void SessionRouteWatcher::onStateChanged() {
    const AuthState next = _auth->state();
    // Stored before any signal goes out, so a state change caused by a receiver is compared with
    // the right predecessor.
    const AuthState previous = std::exchange(_previous, next);
    if (!returnsToFirstRoute(previous, next))
        return;
    qCInfo(lcSessionRouteWatcher).noquote() << "↩️ signed in or out: back to the first route";
    // A receiver may delete this watcher while handling the first signal; the guard then skips the
    // second.
    QPointer self(this);
    emit returnToFirstRoute();
    if (self && endsSession(previous, next))
        emit sessionEnded();
}
