/*
 * Implements the clock and timer interfaces with Qt: the real clock reads local time and hands out
 * timers that wrap a QTimer and pass its timeout on. Clock::sleep is shared by all clocks, since
 * it uses whatever timer createTimer() returns.
 */
#include "utils/async/clock.h"

#include "utils/async/signal_awaiter.h"

#include <QTimer>

namespace {

class SystemTimer final : public Timer {
public:
    SystemTimer() {
        // A QTimer repeats by default, while createTimer() promises a single-shot timer.
        _timer.setSingleShot(true);
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, &Timer::timeout);
    }
    void start(std::chrono::milliseconds interval) override { _timer.start(interval); }
    void stop() override { _timer.stop(); }
    bool isActive() const override { return _timer.isActive(); }
    std::chrono::milliseconds interval() const override { return _timer.intervalAsDuration(); }
    void setSingleShot(bool singleShot) override { _timer.setSingleShot(singleShot); }

private:
    QTimer _timer;
};

class SystemClock final : public Clock {
public:
    QDateTime now() const override { return QDateTime::currentDateTime(); }
    std::unique_ptr<Timer> createTimer() override { return std::make_unique<SystemTimer>(); }
};

} // namespace

QCoro::Task<void> Clock::sleep(std::chrono::milliseconds duration) {
    auto timer = createTimer();
    timer->start(duration);
    // The coroutine frame owns the timer and keeps it alive across this wait.
    co_await signalOnce(timer.get(), &Timer::timeout);
}

Clock& Clock::system() {
    static SystemClock clock;
    return clock;
}
