#pragma once

#include "utils/async/clock.h"

#include <vector>

// A clock that only moves when a test advances it. Timers fire in deadline order, with the
// event loop processed after each so coroutines waiting on them run before the next one fires.
class FakeClock final : public Clock {
public:
    explicit FakeClock(QDateTime start = QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
    ~FakeClock() override;

    QDateTime now() const override { return _now; }
    std::unique_ptr<Timer> createTimer() override;

    void advance(std::chrono::milliseconds by);
    void setNow(const QDateTime& now) { _now = now; }

    // Active timers and their intervals, so a test can check what was armed.
    std::vector<std::chrono::milliseconds> activeIntervals() const;

private:
    friend class FakeTimer;
    QDateTime _now;
    std::vector<class FakeTimer*> _timers;
};
