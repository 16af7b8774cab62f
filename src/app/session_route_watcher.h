#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Watches the authentication state for a sign-in or a sign-out and asks the navigator to go
// back to its first route, so the root gate's choice (welcome or home) is what the user sees.
// A sign-out also ends what belonged to the session: dialogs over it close.
class SessionRouteWatcher : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* auth READ auth WRITE setAuth NOTIFY authChanged)
public:
    explicit SessionRouteWatcher(QObject* parent = nullptr);

    QObject* auth() const { return _auth; }
    void setAuth(QObject* auth);

    // Whether going from `previous` to `next` (state kinds) is a sign-in or a sign-out.
    static bool returnsToFirstRoute(const QString& previous, const QString& next);
    static bool endsSession(const QString& previous, const QString& next);

signals:
    void authChanged();
    void returnToFirstRoute();
    void sessionEnded();

private:
    void onStateChanged();

    QPointer<QObject> _auth;
    QString _previous;
};
