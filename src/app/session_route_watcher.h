#pragma once

#include "bloc/auth/auth_state.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class AuthBloc;

// Watches the authentication state for a sign-in or a sign-out and asks the navigator to go
// back to its first route, so the root gate's choice (welcome or home) is what the user sees.
// A sign-out also ends what belonged to the session: dialogs over it close.
class SessionRouteWatcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
public:
    // Follows the root's authentication holder when the application has installed it; the
    // application root's watcher is the first to look it up.
    explicit SessionRouteWatcher(QObject* parent = nullptr);

    void setAuth(AuthBloc* auth);

    // Whether going from `previous` to `next` is a sign-in or a sign-out.
    static bool returnsToFirstRoute(const AuthState& previous, const AuthState& next);
    static bool endsSession(const AuthState& previous, const AuthState& next);

signals:
    void returnToFirstRoute();
    void sessionEnded();

private:
    void onStateChanged();

    QPointer<AuthBloc> _auth;
    AuthState _previous;
};
