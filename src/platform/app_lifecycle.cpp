/*
 * Turns Qt's application state changes into stateChanged and resumed signals. State changes go
 * through report(), which uses _wasInactive to tell a return from a first activation; reportWake()
 * skips that test.
 */
#include "platform/app_lifecycle.h"

#include <QGuiApplication>

AppLifecycle::AppLifecycle() {
    // The cast gives null without a GUI application, and the connection is made only here, so the
    // application object must exist before the first instance() call.
    if (auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(app, &QGuiApplication::applicationStateChanged, this,
                [this](Qt::ApplicationState state) {
                    report(state == Qt::ApplicationActive ? State::Resumed : State::Inactive);
                });
    }
}

AppLifecycle& AppLifecycle::instance() {
    static AppLifecycle lifecycle;
    return lifecycle;
}

void AppLifecycle::report(State state) {
    if (state == State::Inactive) {
        _wasInactive = true;
        emit stateChanged(state);
        return;
    }
    // Only a return from inactivity counts as resumed; the first activation does not.
    if (!_wasInactive)
        return;
    // Cleared before the signals, so a slot that calls report() again meets the new state.
    _wasInactive = false;
    emit stateChanged(state);
    emit resumed();
}

void AppLifecycle::reportWake() {
    emit stateChanged(State::Resumed);
    emit resumed();
}
