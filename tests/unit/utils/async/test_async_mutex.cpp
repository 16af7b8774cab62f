// The FIFO coroutine lock behind the queued interceptor steps.
#include "utils/async/async_mutex.h"
#include "utils/async/clock.h"

#include <QTest>

#include <QCoro/QCoroTask>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

QCoro::Task<void> pause(std::chrono::milliseconds duration) {
    co_await Clock::system().sleep(duration);
}

} // namespace

class TestAsyncMutex : public QObject {
    Q_OBJECT

private slots:
    void oneAtATimeInArrivalOrder() {
        AsyncMutex mutex;
        QStringList trace;
        int inside = 0;
        int mostInside = 0;
        // Later arrivals hold the lock for less time, so any overtaking would show.
        auto worker = [&](QString name, std::chrono::milliseconds hold) -> QCoro::Task<void> {
            trace << name + QStringLiteral(" waits");
            auto guard = co_await mutex.lock();
            ++inside;
            mostInside = std::max(mostInside, inside);
            trace << name + QStringLiteral(" in");
            co_await pause(hold);
            --inside;
        };
        std::size_t queued = 0;
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            auto a = worker("a", 60ms);
            auto b = worker("b", 30ms);
            auto c = worker("c", 0ms);
            auto d = worker("d", 0ms);
            queued = mutex.waiting();
            co_await std::move(a);
            co_await std::move(b);
            co_await std::move(c);
            co_await std::move(d);
        }());
        QCOMPARE(queued, std::size_t(3));
        QCOMPARE(mostInside, 1);
        QCOMPARE(trace, (QStringList{"a waits", "a in", "b waits", "c waits", "d waits", "b in",
                                     "c in", "d in"}));
        QVERIFY(!mutex.isLocked());
    }

    void releasedWhenAnExceptionLeaves() {
        AsyncMutex mutex;
        bool secondRan = false;
        bool firstThrew = false;
        auto failing = [&]() -> QCoro::Task<void> {
            auto guard = co_await mutex.lock();
            co_await pause(10ms);
            throw std::runtime_error("step failed");
        };
        auto next = [&]() -> QCoro::Task<void> {
            auto guard = co_await mutex.lock();
            secondRan = true;
        };
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            auto first = failing();
            auto second = next();
            try {
                co_await std::move(first);
            } catch (const std::runtime_error&) {
                firstThrew = true;
            }
            co_await std::move(second);
        }());
        QVERIFY(firstThrew);
        QVERIFY(secondRan);
        QVERIFY(!mutex.isLocked());
    }

    void earlyUnlockAndHandOver() {
        AsyncMutex mutex;
        QStringList trace;
        // A named closure: a coroutine lambda's captures live in the closure object.
        auto waitForLock = [&]() -> QCoro::Task<void> {
            auto inner = co_await mutex.lock();
            trace << "waiter in";
        };
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            auto guard = co_await mutex.lock();
            trace << QStringLiteral("owns %1").arg(guard.ownsLock());
            auto waiter = waitForLock();
            guard.unlock();
            // Handed over, not free: nobody can slip in before the waiter resumes.
            trace << QStringLiteral("released, owns %1, locked %2")
                         .arg(guard.ownsLock())
                         .arg(mutex.isLocked());
            guard.unlock(); // a second release does nothing
            co_await std::move(waiter);
        }());
        QCOMPARE(trace, (QStringList{"owns 1", "released, owns 0, locked 1", "waiter in"}));
        QVERIFY(!mutex.isLocked());
    }

    void uncontendedLockDoesNotSuspend() {
        AsyncMutex mutex;
        bool ran = false;
        auto lockOnce = [&]() -> QCoro::Task<void> {
            auto guard = co_await mutex.lock();
            ran = true;
        };
        auto task = lockOnce();
        QVERIFY(ran); // ran to its end synchronously
        QVERIFY(!mutex.isLocked());
        QCoro::waitFor(std::move(task));
    }
};

QTEST_GUILESS_MAIN(TestAsyncMutex)
#include "test_async_mutex.moc"
