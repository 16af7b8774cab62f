// SessionRefreshScheduler ticks that refresh: the real refresher over HTTPS and the real Secret
// Service, with the scheduler's time on a fake clock.
#include "constants.h"
#include "fake_clock.h"
#include "log_capture.h"
#include "services/session_refresh_scheduler.h"
#include "session_backend.h"
#include "session_chain.h"
#include "task_runner.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

using namespace std::chrono_literals;

namespace {
using Intervals = std::vector<std::chrono::milliseconds>;

ScriptedAnswer refusal(int status, const char* errorCode) {
    return ScriptedAnswer::envelope(status, "refused",
                                    QJsonObject{{"error_code", QString::fromLatin1(errorCode)}});
}
} // namespace

class TestScheduledRefresh : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(server->isListening());
    }
    void init() {
        server->clearScript();
        server->clearRequests();
        backend = std::make_unique<SessionBackend>(*server);
        clock = std::make_unique<FakeClock>();
        chain = std::make_unique<SessionChain>(*clock);
        runTask(chain->storage->clear());
        scheduler =
            std::make_unique<SessionRefreshScheduler>(chain->refresher, chain->storage, *clock);
    }
    void cleanup() {
        scheduler.reset();
        chain.reset();
        clock.reset();
    }

    void almostExpiredPairRefreshesAtOnceAndReschedulesFromTheNewPair() {
        store(backend->issue(clock->now().addSecs(-1750))); // 50 s left
        LogCapture log;
        scheduler->start();
        QTRY_COMPARE(clock->activeIntervals(), Intervals{0ms});
        clock->advance(0ms);
        QTRY_COMPARE(backend->refreshCalls, 1);
        // The new pair counts from the fake clock's now: 30 minutes, due in 28.
        QTRY_COMPARE(clock->activeIntervals(), Intervals{28min});
        QCOMPARE(stored()->accessToken(), backend->access);
        QVERIFY(log.contains("⏲️ next refresh in 28m 0s"));
    }

    // A pair that arrives with less than the refresh lead left is refreshed at half its
    // remaining lifetime, never sooner than 10 s after the refresh that brought it: one
    // refresh per pair, not one per round trip.
    void pairBornInsideTheLeadIsRefreshedOncePerPair_data() {
        QTest::addColumn<int>("lifetime");      // expires_in of the pairs the backend hands out
        QTest::addColumn<int>("deviceAheadBy"); // seconds the device clock is ahead
        QTest::addColumn<int>("nextSeconds");   // the timer armed after each refresh
        QTest::newRow("60 s tokens") << 60 << 0 << 30;
        QTest::newRow("120 s tokens") << 120 << 0 << 60;
        QTest::newRow("clock 29 minutes ahead") << 1800 << 1750 << 25;
        QTest::newRow("clock ahead past the expiry") << 1800 << 1900 << 10;
    }
    void pairBornInsideTheLeadIsRefreshedOncePerPair() {
        QFETCH(int, lifetime);
        QFETCH(int, deviceAheadBy);
        QFETCH(int, nextSeconds);
        const Intervals next{std::chrono::seconds(nextSeconds)};
        backend->accessLifetime = lifetime;
        if (deviceAheadBy)
            backend->issuedAt = [this, deviceAheadBy] {
                return clock->now().addSecs(-deviceAheadBy);
            };
        store(backend->issue(clock->now().addSecs(-1750))); // 50 s left: refreshed at once
        scheduler->start();
        QTRY_COMPARE(clock->activeIntervals(), Intervals{0ms});
        for (int round = 1; round <= 3; ++round) {
            clock->advance(round == 1 ? 0ms : next.front());
            QTRY_COMPARE(backend->refreshCalls, round);
            QTRY_COMPARE(stored()->accessToken(), backend->access);
            QTRY_COMPARE(clock->activeIntervals(), next);
            QCOMPARE(backend->refreshCalls, round);
        }
    }

    void timerFiresTwoMinutesBeforeExpiry() {
        store(backend->issue(clock->now()));
        scheduler->start();
        QTRY_COMPARE(clock->activeIntervals(), Intervals{28min});
        clock->advance(28min);
        // Exactly at the due time the pair is not yet "within" the lead time, so the tick
        // re-arms at once, and the next moment refreshes.
        QTRY_COMPARE(clock->activeIntervals(), Intervals{0ms});
        QCOMPARE(backend->refreshCalls, 0);
        clock->advance(1ms);
        QTRY_COMPARE(backend->refreshCalls, 1);
        QTRY_COMPARE(clock->activeIntervals(), Intervals{28min});
    }

    void failedRefreshKeepsTheSessionAndRetriesEveryMinute() {
        const AuthTokens pair = backend->issue(clock->now().addSecs(-1750));
        store(pair);
        server->enqueue("POST", ApiConstants::refresh, ScriptedAnswer::envelope(503, "down"));
        server->enqueue("POST", ApiConstants::refresh, ScriptedAnswer::envelope(502, "gateway"));
        LogCapture log;
        scheduler->start();
        QTRY_COMPARE(clock->activeIntervals(), Intervals{0ms});
        clock->advance(0ms);
        QTRY_COMPARE(clock->activeIntervals(), Intervals{60s});
        QCOMPARE(log.count("⚠️ refresh failed → retrying in 60s"), 1);
        clock->advance(60s);
        QTRY_COMPARE(log.count("⚠️ refresh failed → retrying in 60s"), 2);
        QCOMPARE(clock->activeIntervals(), Intervals{60s});
        QCOMPARE(stored(), pair);
        // The network is back: the next retry refreshes and schedules normally.
        clock->advance(60s);
        QTRY_COMPARE(clock->activeIntervals(), Intervals{28min});
        QVERIFY(scheduler->isRunning());
    }

    void refusedRefreshStopsTheScheduler() {
        store(backend->issue(clock->now().addSecs(-1750)));
        server->enqueue("POST", ApiConstants::refresh, refusal(401, "REFRESH_INVALID"));
        LogCapture log;
        scheduler->start();
        QTRY_COMPARE(clock->activeIntervals(), Intervals{0ms});
        clock->advance(0ms);
        QTRY_VERIFY(!scheduler->isRunning());
        QVERIFY(log.contains("SessionRefreshScheduler: session ended → stopping"));
        QVERIFY(clock->activeIntervals().empty());
        QCOMPARE(stored(), std::nullopt);
    }

    void resumeAfterTheExpiryRefreshesAtOnce() {
        store(backend->issue(clock->now()));
        scheduler->start();
        QTRY_COMPARE(clock->activeIntervals(), Intervals{28min});
        // The machine slept: time moved on without the timer firing.
        clock->setNow(clock->now().addSecs(40 * 60));
        LogCapture log;
        AppLifecycle::instance().report(AppLifecycle::State::Inactive);
        AppLifecycle::instance().report(AppLifecycle::State::Resumed);
        QVERIFY(log.contains("📱 app resumed → checking tokens"));
        QTRY_COMPARE(backend->refreshCalls, 1);
        QTRY_COMPARE(clock->activeIntervals(), Intervals{28min});
    }

    void stopWhileATickWaitsNeverRearms() {
        store(backend->issue(clock->now().addSecs(-1750)));
        backend->refreshDelay = 300ms;
        scheduler->start();
        QTRY_COMPARE(clock->activeIntervals(), Intervals{0ms});
        clock->advance(0ms);
        QVERIFY(server->waitForRequests(1));
        scheduler->stop();
        QTRY_COMPARE(stored()->accessToken(), backend->access); // the refresh itself completes
        QTest::qWait(50);
        QVERIFY(clock->activeIntervals().empty());
        QVERIFY(!scheduler->isRunning());
    }

private:
    void store(const AuthTokens& tokens) { runTask(chain->storage->write(tokens)); }
    std::optional<AuthTokens> stored() { return runTask(chain->storage->read()); }

    std::unique_ptr<TestHttpsServer> server;
    std::unique_ptr<SessionBackend> backend;
    std::unique_ptr<FakeClock> clock;
    std::unique_ptr<SessionChain> chain;
    std::unique_ptr<SessionRefreshScheduler> scheduler;
};

QTEST_GUILESS_MAIN(TestScheduledRefresh)
#include "test_scheduled_refresh.moc"
