#pragma once

#include <QDBusConnection>
#include <QList>
#include <QMutex>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <memory>

class FakeStatusNotifierWatcher;
class FakeNotificationServer;

// One notification as the server received it.
struct ReceivedNotification {
    QString appName;
    uint replacesId = 0;
    QString title;
    QString body;
};

// The desktop's side of the session bus, played by the test: a StatusNotifierWatcher with a
// host (so Qt offers a tray over D-Bus) and an org.freedesktop.Notifications server, each owning
// its well-known name on a connection of its own and recording what it receives. They answer
// from a thread of their own, so the application's blocking calls into them never wait on the
// test's own event loop.
class FakeDesktopServices {
public:
    FakeDesktopServices();
    ~FakeDesktopServices();

    bool isReady() const { return _ready; }
    // Service names of the items that registered with the watcher.
    QStringList registeredItems() const;
    QList<ReceivedNotification> notifications() const;
    void clearNotifications();

private:
    QThread _thread;
    std::unique_ptr<FakeStatusNotifierWatcher> _watcher;
    std::unique_ptr<FakeNotificationServer> _server;
    bool _ready = false;
};

// A bus daemon of the test's own standing in for the system bus, on which the test plays logind.
class PrivateSystemBus {
public:
    PrivateSystemBus();
    ~PrivateSystemBus();

    bool isReady() const { return _ready; }
    // The connection the application side uses.
    QDBusConnection applicationSide() const;
    // logind's PrepareForSleep(goingToSleep), sent from the org.freedesktop.login1 name.
    void prepareForSleep(bool goingToSleep);

private:
    QProcess _daemon;
    QString _address;
    bool _ready = false;
};
