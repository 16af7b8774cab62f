#pragma once

#include <QDBusConnection>
#include <QObject>

// Follows logind's PrepareForSleep on the system bus and reports the wake after a sleep: timers
// slept through, the tunnel's handshake may be stale and the session may be due a refresh.
class SleepWatcher : public QObject {
    Q_OBJECT
public:
    explicit SleepWatcher(QDBusConnection bus = QDBusConnection::systemBus(),
                          QObject* parent = nullptr);

    // Whether the bus carries logind's signal to us.
    bool isWatching() const { return _watching; }

signals:
    void sleeping();
    void woke();

private slots:
    void onPrepareForSleep(bool goingToSleep);

private:
    bool _watching = false;
};
