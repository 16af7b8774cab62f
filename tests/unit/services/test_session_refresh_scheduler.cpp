// Scheduling decisions that need no refresh call; refreshing ticks are covered over HTTPS in
// the integration tests.
#include "fake_clock.h"
#include "log_capture.h"
#include "memory_secure_store.h"
#include "services/session_refresh_scheduler.h"
#include "task_runner.h"

#include <QTest>

using namespace std::chrono_literals;

namespace {

// Members are built from top to bottom, so the clock and store must stay above the objects that
// receive them, and the scheduler must stay last. Storage, refresher and scheduler work from the
// same clock, so advancing it moves time for the whole chain. The store is kept at hand because
// tests read its counters.
struct Fixture {
    FakeClock clock;
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
    std::shared_ptr<TokenStorage> storage = std::make_shared<TokenStorage>(store, clock);
    std::shared_ptr<TokenRefresher> refresher = std::make_shared<TokenRefresher>(storage, clock);
    SessionRefreshScheduler scheduler{refresher, storage, clock};

    // The lifetime is in seconds and runs from issuedAt. Each call adds one to the store's write
    // counter, which matters to tests that check it.
    void storePair(qint64 expiresIn, QDateTime issuedAt) {
        runTask(storage->write(AuthTokens("A", "R", expiresIn, std::move(issuedAt))));
    }
};

} // namespace

class TestSessionRefreshScheduler : public QObject {
    Q_OBJECT
private slots:
    // The timer is due two minutes before expiry and never in the past: 1800 s of life less 120 s
    // gives 1680 s, or 28 minutes.
    void armsOneTimerLeadTimeBeforeExpiry_data() {
        QTest::addColumn<qint64>("expiresIn");
        QTest::addColumn<int>("issuedSecondsAgo");
        QTest::addColumn<qint64>("expectedMs");
        QTest::addColumn<QString>("logged");
        QTest::newRow("30 minutes left")
            << qint64(1800) << 0 << qint64(28 * 60 * 1000) << "⏲️ next refresh in 28m 0s";
        // Issued 2 s ago, the token has 1798 s left; less 120 s that is 1678 s, or 27m 58s.
        QTest::newRow("29m 58s left") << qint64(1800) << 2 << qint64((27 * 60 + 58) * 1000)
                                      << "⏲️ next refresh in 27m 58s";
        // 60 s left less the 120 s lead is negative, so the delay becomes 0. A timer is still
        // armed, and the log shows 0m 0s.
        QTest::newRow("due already")
            << qint64(60) << 0 << qint64(0) << "⏲️ next refresh in 0m 0s";
        QTest::newRow("expired an hour ago")
            << qint64(60) << 3600 << qint64(0) << "⏲️ next refresh in 0m 0s";
    }
    void armsOneTimerLeadTimeBeforeExpiry() {
        QFETCH(qint64, expiresIn);
        QFETCH(int, issuedSecondsAgo);
        QFETCH(qint64, expectedMs);
        QFETCH(QString, logged);
        Fixture f;
        // The negative offset puts the issue time in the past, so the token has already used up
        // part of its life.
        f.storePair(expiresIn, f.clock.now().addSecs(-issuedSecondsAgo));
        LogCapture log;
        f.scheduler.start();
        // Lets the work that start() leaves to the event loop finish. The fake clock is not
        // advanced, so even a 0 ms timer stays pending and can be inspected.
        QCoreApplication::processEvents();
        QVERIFY(f.scheduler.isRunning());
        // Comparing the whole list checks the delay and also that no second timer exists.
        QCOMPARE(f.clock.activeIntervals(),
                 std::vector<std::chrono::milliseconds>{std::chrono::milliseconds(expectedMs)});
        QVERIFY(log.contains("SessionRefreshScheduler: ▶️ started"));
        QVERIFY2(log.contains("SessionRefreshScheduler: " + logged),
                 qPrintable(log.lines().join('\n')));
    }

    void emptyStoreStops() {
        Fixture f;
        LogCapture log;
        f.scheduler.start();
        QCoreApplication::processEvents();
        QVERIFY(!f.scheduler.isRunning());
        QVERIFY(f.clock.activeIntervals().empty());
        // The full list is compared, so the order counts and a further line, such as one about a
        // next refresh, would fail the test.
        QCOMPARE(log.linesOf("SessionRefreshScheduler"),
                 QStringList({"▶️ started", "no session → stopping", "⏹️ stopped"}));
    }

    void startAndStopAreIdempotent() {
        Fixture f;
        f.storePair(1800, f.clock.now());
        LogCapture log;
        f.scheduler.start();
        f.scheduler.start();
        QCoreApplication::processEvents();
        QCOMPARE(f.clock.activeIntervals().size(), 1u);
        QCOMPARE(log.count("▶️ started"), 1);

        // One lifecycle observer: one resume is handled once.
        AppLifecycle::instance().report(AppLifecycle::State::Inactive);
        // AppLifecycle is one instance shared by the whole process. Both tests that use it end on
        // Resumed, so neither leaves the app inactive for the next.
        AppLifecycle::instance().report(AppLifecycle::State::Resumed);
        QCoreApplication::processEvents();
        QCOMPARE(log.count("📱 app resumed → checking tokens"), 1);
        QCOMPARE(f.clock.activeIntervals().size(), 1u);

        f.scheduler.stop();
        f.scheduler.stop();
        QCOMPARE(log.count("⏹️ stopped"), 1);
        QVERIFY(f.clock.activeIntervals().empty());

        // Stopped: lifecycle changes are ignored and nothing fires any more.
        AppLifecycle::instance().report(AppLifecycle::State::Inactive);
        AppLifecycle::instance().report(AppLifecycle::State::Resumed);
        // One hour is well past the 28 minutes at which the timer was due, so a timer that
        // survived stop() would show up in the counts below.
        f.clock.advance(1h);
        QCOMPARE(log.count("📱 app resumed"), 1);
        QCOMPARE(f.store->reads, 2); // start's and the resume's, nothing after stop
    }

    void timerWithPlentyOfTimeLeftReschedulesWithoutRefreshing() {
        Fixture f;
        f.storePair(3600, f.clock.now());
        f.scheduler.start();
        QCoreApplication::processEvents();
        // A resume long before the due time finds 60 minutes left: nothing to refresh, the
        // timer is re-armed from the same expiry.
        f.clock.advance(10min);
        AppLifecycle::instance().report(AppLifecycle::State::Inactive);
        AppLifecycle::instance().report(AppLifecycle::State::Resumed);
        QCoreApplication::processEvents();
        // The token lives 3600 s and 600 s have passed, so 3000 s are left; less the 120 s lead
        // that is 2880 s, or 48 minutes.
        QCOMPARE(f.clock.activeIntervals(),
                 std::vector<std::chrono::milliseconds>{std::chrono::minutes(48)});
        // The single write is the one made by storePair; no new pair was stored after it.
        QCOMPARE(f.store->writes, 1);
    }
};

QTEST_GUILESS_MAIN(TestSessionRefreshScheduler)
#include "test_session_refresh_scheduler.moc"
