#pragma once

#include <QDateTime>
#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

// A timer that a Clock hands out; the real one wraps QTimer, the test one fires when a fake
// clock is advanced past its deadline.
class Timer : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    virtual void start(std::chrono::milliseconds interval) = 0;
    virtual void stop() = 0;
    virtual bool isActive() const = 0;
    virtual std::chrono::milliseconds interval() const = 0;
    // Single-shot by default; a repeating timer re-arms itself after each timeout.
    virtual void setSingleShot(bool singleShot) = 0;

signals:
    void timeout();
};

// The source of time for everything that waits or reads the time, so tests can replace it.
class Clock {
public:
    virtual ~Clock() = default;

    virtual QDateTime now() const = 0;
    // A new stopped single-shot timer owned by the caller.
    virtual std::unique_ptr<Timer> createTimer() = 0;

    // Completes after `duration` of this clock's time.
    QCoro::Task<void> sleep(std::chrono::milliseconds duration);

    // The process-wide real clock.
    static Clock& system();
};
