/*
 * Logs elapsed wall-clock and processor time at named points, doing no measuring while its logging
 * category is off. The clock starts in the constructor, so the object has to be created as early
 * as possible for the figures to cover the whole start.
 */
#include "app/startup_marks.h"

#include <QLoggingCategory>
#include <QQuickWindow>

#include <ctime>
#include <memory>
#include <utility>

Q_LOGGING_CATEGORY(lcStartupMarks, "StartupMarks", QtWarningMsg)

StartupMarks::StartupMarks() {
    _clock.start();
}

bool StartupMarks::enabled() const {
    return lcStartupMarks().isInfoEnabled();
}

void StartupMarks::mark(const QString& what) {
    if (!enabled())
        return;
    const qint64 now = _clock.elapsed();
    // Processor time as well: on a busy machine the wall clock mostly measures the others.
    timespec cpu{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    // Seconds and nanoseconds are joined into milliseconds: 1 s and 250000000 ns give 1250.
    const qint64 cpuMs = qint64(cpu.tv_sec) * 1000 + cpu.tv_nsec / 1000000;
    // With the last mark at 120 and now at 180, the line starts with 180 ms (+60). `what` is
    // substituted last, so a percent sign in it is not taken for a placeholder.
    qCInfo(lcStartupMarks).noquote() << QStringLiteral("%1 ms (+%2) cpu %3 ms %4")
                                            .arg(now, 4)
                                            .arg(now - _last, 3)
                                            .arg(cpuMs, 4)
                                            .arg(what);
    _last = now;
}

void StartupMarks::markFirstFrame(QQuickWindow& window) {
    if (!enabled())
        return;
    // The lambda needs a handle that exists only once connect() has returned, so both share it
    // through a pointer. `this` is captured without a guard: the marks object must still exist
    // when the frame arrives.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(&window, &QQuickWindow::frameSwapped, &window, [this, connection] {
            QObject::disconnect(*connection);
            mark(QStringLiteral("first frame shown"));
        });
}
