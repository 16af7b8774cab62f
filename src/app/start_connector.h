#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class AuthBloc;
class HomePresenter;

// Connecting at start: once per run, when the setting is on, the user turns out to be signed in
// and the home screen has loaded the catalogue, connects to the last server the user chose —
// only when the catalogue still offers it unlocked, and only when no tunnel is up already. A
// user who is signed out at start, or whose server is gone or locked, is left disconnected.
class StartConnector : public QObject {
    Q_OBJECT
public:
    // `lastServerCode` is the remembered selection (empty for none).
    StartConnector(bool enabled, QString lastServerCode, QObject* parent = nullptr);

    void followAuth(AuthBloc* auth);
    bool isDone() const { return _done; }

signals:
    // The attempt was made (true) or given up (false).
    void finished(bool connecting);

private:
    void followHome();
    void check();
    void finish(bool connecting, const char* why);

    QString _lastServerCode;
    QPointer<HomePresenter> _home;
    QPointer<AuthBloc> _auth;
    bool _done = false;
};
