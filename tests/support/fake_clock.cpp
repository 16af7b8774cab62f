/*
 * Implements a clock whose time is moved by hand, together with the timers it creates. Each timer
 * registers itself with its clock, and advancing the clock looks through that list for what is
 * due. Either side may be destroyed first: a timer takes itself off the list, and a dying clock
 * clears the pointer in the timers still on it.
 */
#include "fake_clock.h"

#include <QCoreApplication>

#include <algorithm>

class FakeTimer final : public Timer {
public:
    explicit FakeTimer(FakeClock* clock) : _clock(clock) { _clock->_timers.push_back(this); }
    ~FakeTimer() override {
        if (_clock)
            std::erase(_clock->_timers, this);
    }

    void start(std::chrono::milliseconds interval) override {
        _interval = interval;
        // Needs a live clock, since the deadline counts from its present time.
        _deadline = _clock->now().addMSecs(interval.count());
        _active = true;
    }
    void stop() override { _active = false; }
    bool isActive() const override { return _active; }
    std::chrono::milliseconds interval() const override { return _interval; }
    void setSingleShot(bool singleShot) override { _singleShot = singleShot; }

    QDateTime deadline() const { return _deadline; }
    // State changes before the signal, so a slot may call start() or stop() and have the last
    // word. A repeating timer counts from its old deadline: with 10 s, advancing 25 s fires at 10
    // and 20.
    void fire() {
        if (_singleShot)
            _active = false;
        else
            _deadline = _deadline.addMSecs(_interval.count());
        emit timeout();
    }
    void detach() { _clock = nullptr; }

private:
    FakeClock* _clock;
    std::chrono::milliseconds _interval{0};
    QDateTime _deadline;
    bool _active = false;
    bool _singleShot = true;
};

FakeClock::FakeClock(QDateTime start) : _now(std::move(start)) {}

FakeClock::~FakeClock() {
    for (auto* timer : _timers)
        timer->detach();
}

std::unique_ptr<Timer> FakeClock::createTimer() {
    return std::make_unique<FakeTimer>(this);
}

void FakeClock::advance(std::chrono::milliseconds by) {
    const QDateTime target = _now.addMSecs(by.count());
    // Lets pending work arm its timers at the old time first.
    QCoreApplication::processEvents();
    for (;;) {
        // Searched afresh each round, because slots may add, restart or destroy timers. On equal
        // deadlines the one created first wins.
        FakeTimer* next = nullptr;
        for (auto* timer : _timers)
            if (timer->isActive() && timer->deadline() <= target &&
                (!next || timer->deadline() < next->deadline()))
                next = timer;
        if (!next)
            break;
        // Keeps time from running backwards when setNow() has already passed the deadline.
        _now = std::max(_now, next->deadline());
        next->fire();
        QCoreApplication::processEvents();
    }
    _now = target;
    QCoreApplication::processEvents();
}

std::vector<std::chrono::milliseconds> FakeClock::activeIntervals() const {
    std::vector<std::chrono::milliseconds> intervals;
    for (auto* timer : _timers)
        if (timer->isActive())
            intervals.push_back(timer->interval());
    return intervals;
}
