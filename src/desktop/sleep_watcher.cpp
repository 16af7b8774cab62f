/*
 * Subscribes once, at construction, to logind's sleep signal and splits its flag into two Qt
 * signals; if the subscription fails, neither is emitted.
 */
#include "desktop/sleep_watcher.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSleepWatcher, "SleepWatcher")

SleepWatcher::SleepWatcher(QDBusConnection bus, QObject* parent) : QObject(parent) {
    // The slot is looked up by its text, so renaming onPrepareForSleep or changing its bool
    // parameter breaks the subscription at run time, not at compile time.
    _watching = bus.isConnected() &&
                bus.connect(QStringLiteral("org.freedesktop.login1"),
                            QStringLiteral("/org/freedesktop/login1"),
                            QStringLiteral("org.freedesktop.login1.Manager"),
                            QStringLiteral("PrepareForSleep"), this, SLOT(onPrepareForSleep(bool)));
    if (!_watching)
        qCInfo(lcSleepWatcher) << "⚠️ no system bus: sleep and wake go unnoticed";
}

void SleepWatcher::onPrepareForSleep(bool goingToSleep) {
    if (goingToSleep) {
        qCInfo(lcSleepWatcher) << "💤 going to sleep";
        emit sleeping();
        return;
    }
    qCInfo(lcSleepWatcher) << "⏰ woke up";
    emit woke();
}
