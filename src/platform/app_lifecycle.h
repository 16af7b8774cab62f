#pragma once

#include <QObject>

// Application lifecycle notifications. "Resumed" means the application became active again
// after having been inactive (the desktop's counterpart of returning to the foreground).
class AppLifecycle : public QObject {
    Q_OBJECT
public:
    enum class State { Resumed, Inactive };
    Q_ENUM(State)

    // The process-wide instance; follows QGuiApplication's application state when there is one.
    static AppLifecycle& instance();

    // Reports a lifecycle change; the platform wiring calls it, and tests use it to simulate one.
    void report(State state);
    // The machine woke from sleep: a return to the foreground for everyone listening, whatever
    // the window's own state (timers slept, the tunnel and the session need a look).
    void reportWake();

signals:
    void stateChanged(AppLifecycle::State state);
    void resumed();

private:
    AppLifecycle();
    bool _wasInactive = false;
};
