/*
 * Runs AppGateCubit against a local HTTPS server with scripted answers and checks which gate state
 * each answer, timeout or refused connection leads to. makeGate() builds a new service and cubit
 * for a scenario with its own platform, build number, clock and connectivity answer, and from then
 * on collects the published states in seen. Tests that need an answer script the server before
 * they run check(). They then compare the final state with the number of requests made and, where
 * it matters, with how often connectivity was asked. The later tests cover retry() from a blocking
 * state and the record that the update prompt was shown.
 */
#include "bloc/app_gate/app_gate_cubit.h"
#include "fake_clock.h"
#include "task_runner.h"
#include "test_https_server.h"

#include <QCoro/QCoroTask>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <stdexcept>

using namespace std::chrono_literals;

namespace {

// The connectivity answer a test needs; none: the query fails.
class FixedConnectivity final : public Connectivity {
public:
    explicit FixedConnectivity(std::optional<bool> online) : _online(online) {}
    // The call is counted before the answer is chosen, so a query that fails counts as well.
    // Because this is a coroutine, the exception does not leave the call itself. It is kept in the
    // task and thrown again where the task is awaited.
    QCoro::Task<bool> isOnline() override {
        ++asked;
        if (!_online)
            throw std::runtime_error("no connectivity backend");
        co_return *_online;
    }
    // Lets a test tell whether the gate consulted connectivity at all: once after a refused
    // connection, not at all after an answer or a timeout.
    int asked = 0;

private:
    std::optional<bool> _online;
};

// Text that does not parse gives an empty object without any error, so a typing mistake in a
// test's JSON shows up only as a wrong gate state.
QJsonObject object(const QByteArray& json) {
    return QJsonDocument::fromJson(json).object();
}

ScriptedAnswer config(const QByteArray& data) {
    return ScriptedAnswer::envelope(200, "ok", object(data));
}

// Turns a state into text so that a failed QCOMPARE prints something readable. The text is a
// summary: of an update offer it shows only the latest build.
QString describe(const AppGateState& state) {
    return std::visit(
        [](const auto& s) -> QString {
            using S = std::decay_t<decltype(s)>;
            // The branch is picked at compile time from the alternative's exact type. The last
            // else serves AppGateForceUpdate, so a newly added state needs its own branch before
            // it.
            if constexpr (std::is_same_v<S, AppGateChecking>)
                return "Checking";
            else if constexpr (std::is_same_v<S, AppGateOpen>)
                return QString("Open(update: %1, shown: %2)")
                    .arg(s.update ? QString::number(s.update->latestBuild) : "none")
                    .arg(s.promptShown);
            else if constexpr (std::is_same_v<S, AppGateMaintenance>)
                return QString("Maintenance(%1, retrying: %2)")
                    .arg(s.message.value_or("none"))
                    .arg(s.retrying);
            else if constexpr (std::is_same_v<S, AppGateEmergency>)
                return QString("Emergency(retrying: %1)").arg(s.retrying);
            else
                return QString("ForceUpdate(%1)").arg(s.storeUrl.value_or("none"));
        },
        state);
}

} // namespace

class TestAppGate : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpsServer> server;
    // Shared with the service, so a test can still read the counter after the check has run.
    std::shared_ptr<FixedConnectivity> connectivity;
    std::shared_ptr<AppVersionService> service;
    std::unique_ptr<AppGateCubit> cubit;
    // States published since the last makeGate() or clear(). The initial AppGateChecking is not
    // among them, because the cubit is connected only after it has been built.
    QList<AppGateState> seen;

    // May be called more than once in a test. The old cubit goes first, since it works on the
    // service that is replaced below. The process-wide HTTP defaults are set before the new
    // service is made, so that it talks to baseUrl and accepts the test server's certificate.
    void makeGate(const QUrl& baseUrl, std::optional<QString> platform, QString build = "41",
                  Clock& clock = Clock::system(), std::optional<bool> online = true) {
        cubit.reset();
        HttpClientSettings::defaults().baseUrl = baseUrl;
        HttpClientSettings::defaults().extraCaCertificates =
            TestHttpsServer::sharedCaCertificates();
        connectivity = std::make_shared<FixedConnectivity>(online);
        service = std::make_shared<AppVersionService>(clock, connectivity, build);
        cubit = std::make_unique<AppGateCubit>(service, platform);
        seen.clear();
        connect(cubit.get(), &StateHolder::stateChanged, this, [this] { seen << cubit->state(); });
    }

    // The text comparison comes first for its readable message. The second check is the strict
    // one: two offers with the same latest build but different store links have the same text, yet
    // are not equal.
    void expectState(const AppGateState& expected) {
        QCOMPARE(describe(cubit->state()), describe(expected));
        QVERIFY(cubit->state() == expected);
    }

private slots:
    void init() {
        server = std::make_unique<TestHttpsServer>();
        QVERIFY(server->isListening());
    }
    // Takes things down from user to used: the cubit before its service, and both before the
    // server they talk to.
    void cleanup() {
        cubit.reset();
        service.reset();
        server.reset();
    }

    // A desktop build has no platform value, and without one the gate goes straight from checking
    // to open. The connection count is checked besides the request count, so not even a connection
    // without a request may be opened.
    void theDesktopBuildOpensWithoutAsking() {
        QVERIFY(!AppGateCubit::platformOfThisBuild());
        makeGate(server->url(), AppGateCubit::platformOfThisBuild());
        runTask(cubit->check());
        QCOMPARE(seen.size(), 1);
        expectState(AppGateOpen{});
        QCOMPARE(server->requestCount(), 0);
        QCOMPARE(server->connectionCount(), 0);
    }

    // The rows with a readable configuration follow the order of the gate's decisions:
    // maintenance, inactive, forced update, update offer, up to date. The remaining rows cover
    // values of the wrong type and answers that are errors or not envelopes.
    void evaluation_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("build");
        QTest::addColumn<AppGateState>("expected");

        const QByteArray base = R"("store_url": "https:\/\/store.example\/app")";
        const auto cfg = [&](const QByteArray& fields) {
            return config("{" + base + ", " + fields + "}");
        };
        // An offer carries the whole parsed configuration, so the expected value is parsed from
        // the same fields that the offer row sends.
        const AppVersionConfig offer = AppVersionConfig::fromJson(
            object("{" + base + R"(, "is_active": true, "maintenance_enabled": false,
                  "min_build": 41, "latest_build": 42, "latest_version_name": "1.2"})"));

        // A minimum of 99 would force an update on build 41, and is_active is false, yet
        // maintenance wins over both. The spaces around the message are trimmed.
        QTest::newRow("maintenance over everything, is_active false included")
            << cfg(R"("is_active": false, "maintenance_enabled": true, "min_build": 99,
                      "maintenance_message": {"ar": " صيانة مجدولة "})")
            << "41" << AppGateState(AppGateMaintenance{"صيانة مجدولة", false});
        QTest::newRow("maintenance message as a plain string: none")
            << cfg(R"("is_active": true, "maintenance_enabled": true,
                      "maintenance_message": "صيانة")")
            << "41" << AppGateState(AppGateMaintenance{std::nullopt, false});
        // Build 41 is below 99, so this row would end in a forced update if the minimum were
        // compared while the configuration is inactive.
        QTest::newRow("inactive: open, no comparison")
            << cfg(R"("is_active": false, "maintenance_enabled": false, "min_build": 99)") << "41"
            << AppGateState(AppGateOpen{});
        QTest::newRow("below the minimum: forced update")
            << cfg(R"("is_active": true, "maintenance_enabled": false, "min_build": 42,
                      "latest_build": 50)")
            << "41" << AppGateState(AppGateForceUpdate{"https://store.example/app"});
        // 41 is not below the minimum of 41, so nothing is forced, but it is below 42, so the
        // update is offered. The false says that the prompt has not been shown yet.
        QTest::newRow("equal to the minimum, below latest: update offer")
            << cfg(R"("is_active": true, "maintenance_enabled": false, "min_build": 41,
                      "latest_build": 42, "latest_version_name": "1.2")")
            << "41" << AppGateState(AppGateOpen{offer, false});
        QTest::newRow("equal to latest: up to date")
            << cfg(R"("is_active": true, "maintenance_enabled": false, "min_build": 41,
                      "latest_build": 41)")
            << "41" << AppGateState(AppGateOpen{});
        // The fraction is cut off, not rounded: 42 would shut out build 41.
        QTest::newRow("min_build 41.9 reads as 41")
            << cfg(R"("is_active": true, "maintenance_enabled": false, "min_build": 41.9)") << "41"
            << AppGateState(AppGateOpen{});
        // The build is 40 here on purpose. Were the text "41" read as a number, 40 would be below
        // it and the gate would demand an update.
        QTest::newRow("min_build as a string reads as 0")
            << cfg(R"("is_active": true, "maintenance_enabled": false, "min_build": "41")") << "40"
            << AppGateState(AppGateOpen{});
        // "1.0" is not a whole number, so it cannot be compared, and even a minimum of 99 does not
        // block.
        QTest::newRow("build number not readable: open without offer")
            << cfg(R"("is_active": true, "maintenance_enabled": false, "min_build": 99,
                      "latest_build": 100)")
            << "1.0" << AppGateState(AppGateOpen{});
        // One field of the wrong type spoils the whole configuration. The minimum of 99 shows that
        // the rest is not used either.
        QTest::newRow("is_active as a string: malformed, open")
            << cfg(R"("is_active": "true", "maintenance_enabled": false, "min_build": 99)") << "41"
            << AppGateState(AppGateOpen{});
        QTest::newRow("not an envelope: open")
            << ScriptedAnswer::json(200, object(R"({"is_active": true})")) << "41"
            << AppGateState(AppGateOpen{});
        QTest::newRow("data not an object: open")
            << ScriptedAnswer::envelope(200, "ok", QJsonValue("x")) << "41"
            << AppGateState(AppGateOpen{});
        // Without an envelope the HTTP status decides: 503 here is an emergency, while the 404 in
        // the next row leaves the gate open.
        QTest::newRow("503 without envelope: emergency")
            << ScriptedAnswer::text(503, "<html>down</html>", "text/html") << "41"
            << AppGateState(AppGateEmergency{false});
        QTest::newRow("404 without envelope: open")
            << ScriptedAnswer::text(404, "<html>no</html>", "text/html") << "41"
            << AppGateState(AppGateOpen{});
        // With an envelope its own code outranks the HTTP status. Code 400 sent with status 503
        // opens the gate, and the next row has it the other way round: code 500 with status 404 is
        // an emergency.
        QTest::newRow("503 with an envelope code below 500: open")
            << ScriptedAnswer::envelope(400, "bad", QJsonValue(QJsonValue::Undefined), 503) << "41"
            << AppGateState(AppGateOpen{});
        QTest::newRow("404 with an envelope code of 500: emergency")
            << ScriptedAnswer::envelope(500, "x", QJsonValue(QJsonValue::Undefined), 404) << "41"
            << AppGateState(AppGateEmergency{false});
    }
    void evaluation() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, build);
        QFETCH(AppGateState, expected);
        server->route("GET", "/mobile/config", answer);
        makeGate(server->url(), "android", build);

        runTask(cubit->check());

        // Just one state is published, the one that ends the checking. One request also means that
        // an error answer is not tried again by itself.
        QCOMPARE(seen.size(), 1);
        expectState(expected);
        QCOMPARE(server->requestCount(), 1);
        const RecordedRequest request = server->lastRequest();
        QCOMPARE(request.queryItem("platform"), "android");
        QCOMPARE(request.header("Accept"), "application/json");
        QVERIFY(!request.header("Authorization"));
        // Any answer, even a 503, shows that the network works, so connectivity is not asked.
        QCOMPARE(connectivity->asked, 0);
    }

    void refusedConnection_data() {
        QTest::addColumn<std::optional<bool>>("online");
        QTest::addColumn<AppGateState>("expected");
        QTest::newRow("device online: emergency")
            << std::optional(true) << AppGateState(AppGateEmergency{false});
        // The same refused connection counts as an emergency only when the device is known to be
        // online. If it is offline or the query fails, the backend is not blamed and the gate
        // opens.
        QTest::newRow("device offline: open")
            << std::optional(false) << AppGateState(AppGateOpen{});
        QTest::newRow("connectivity unknown: open")
            << std::optional<bool>() << AppGateState(AppGateOpen{});
    }
    void refusedConnection() {
        QFETCH(std::optional<bool>, online);
        QFETCH(AppGateState, expected);
        makeGate(
            QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(TestHttpsServer::closedPort())),
            "android", "41", Clock::system(), online);
        runTask(cubit->check());
        expectState(expected);
        QCOMPARE(connectivity->asked, 1);
    }

    void theCheckIsCancelledAfterFiveSeconds() {
        FakeClock clock;
        // The server takes the request but never replies, so only the cancel timer can end this
        // check.
        server->route("GET", "/mobile/config", ScriptedAnswer::noAnswer());
        makeGate(server->url(), "android", "41", clock);

        auto checking = cubit->check();
        // The request has to be under way before the clock is moved, so that the timer is tested
        // against a check that is really waiting.
        QVERIFY(server->waitForRequests(1));
        QCOMPARE(clock.activeIntervals(), std::vector<std::chrono::milliseconds>{5000ms});
        // 4999 ms leave the gate checking, and one more millisecond makes the 5000 at which it is
        // cancelled. The result is open and not an emergency, without a connectivity query.
        clock.advance(4999ms);
        QVERIFY(std::holds_alternative<AppGateChecking>(cubit->state()));
        clock.advance(1ms);
        runTask(std::move(checking));
        expectState(AppGateOpen{});
        QCOMPARE(connectivity->asked, 0);
    }

    // The real query answers or fails (no backend, state unknown) but never hangs or crashes.
    void thePlatformQueryAnswersOrFails() {
        try {
            const bool online = runTask(Connectivity::system()->isOnline(), 5s);
            qInfo() << "platform connectivity: online =" << online;
        } catch (const std::runtime_error& e) {
            // The platform's own errors are accepted. Only the message of runTask() running out of
            // its five seconds fails the test, since that would mean that the query hangs.
            QVERIFY2(QByteArray(e.what()) != "task did not finish in time", e.what());
        }
    }

    void theCancelTimerStopsWithTheAnswer() {
        FakeClock clock;
        server->route("GET", "/mobile/config",
                      config(R"({"is_active": true, "maintenance_enabled": false})"));
        makeGate(server->url(), "android", "41", clock);
        runTask(cubit->check());
        expectState(AppGateOpen{});
        // A timer left running would later fire for a check that is already over.
        QVERIFY(clock.activeIntervals().empty());
    }

    void checkRunsOnce() {
        server->route("GET", "/mobile/config", ScriptedAnswer::text(503, "down", "text/plain"));
        makeGate(server->url(), "android");
        auto first = cubit->check();
        auto second = cubit->check();
        // While the first check runs, the second call returns a task that is already finished and
        // sends nothing. After the 503 the state is an emergency, so the third call does nothing
        // either: only retry() leads on from there.
        QVERIFY(second.isReady());
        runTask(std::move(first));
        runTask(cubit->check()); // not Checking any more either
        QCOMPARE(server->requestCount(), 1);
    }

    void retryFromABlockingState_data() {
        QTest::addColumn<ScriptedAnswer>("blocking");
        // The blocking state as it must look during the retry: the same kind and message, with the
        // retrying flag set.
        QTest::addColumn<AppGateState>("retrying");
        QTest::newRow("maintenance") << config(R"({"is_active": true, "maintenance_enabled": true,
                         "maintenance_message": {"ar": "صيانة"}})")
                                     << AppGateState(AppGateMaintenance{"صيانة", true});
        QTest::newRow("emergency") << ScriptedAnswer::text(500, "down", "text/plain")
                                   << AppGateState(AppGateEmergency{true});
    }
    void retryFromABlockingState() {
        QFETCH(ScriptedAnswer, blocking);
        QFETCH(AppGateState, retrying);
        server->enqueue("GET", "/mobile/config", blocking);
        // Queued answers are used in order, so the retry gets this one. Its delay of 100 ms keeps
        // the first retry in flight while the second is called.
        server->enqueue(
            "GET", "/mobile/config",
            config(R"({"is_active": true, "maintenance_enabled": false})").after(100ms));
        makeGate(server->url(), "android");
        runTask(cubit->check());
        seen.clear();

        auto first = cubit->retry();
        // The flag is set before retry() returns, so the state can be compared without waiting.
        QVERIFY(cubit->state() == retrying);
        auto second = cubit->retry(); // a retry is running: nothing
        QVERIFY(second.isReady());
        runTask(std::move(first));

        // The two states are the blocking one with its retrying flag and then open. The ignored
        // second call adds none.
        QCOMPARE(seen.size(), 2);
        QVERIFY(seen[0] == retrying);
        expectState(AppGateOpen{});
        QCOMPARE(server->requestCount(), 2);

        runTask(cubit->retry()); // open: nothing
        QCOMPARE(server->requestCount(), 2);
    }

    void updatePromptShown() {
        server->enqueue("GET", "/mobile/config",
                        config(R"({"is_active": true, "maintenance_enabled": false,
                                   "min_build": 1, "latest_build": 42})"));
        makeGate(server->url(), "android", "41");
        runTask(cubit->check());
        // Build 41 lies between the minimum of 1 and the latest 42, so the gate is open with an
        // offer. std::get throws if the state is any other.
        const auto offer = std::get<AppGateOpen>(cubit->state()).update;
        QVERIFY(offer);
        // The configuration carries no update message, so this is the built-in text.
        QCOMPARE(AppGateCubit::updateMessageOf(*offer),
                 "يتوفّر إصدار أحدث من التطبيق. حدّث الآن للحصول على آخر التحسينات.");

        cubit->updatePromptShown();
        expectState(AppGateOpen{offer, true});
        seen.clear();
        cubit->updatePromptShown(); // the same state again: not published
        QCOMPARE(seen.size(), 0);

        // Without an offer there is nothing to record.
        makeGate(server->url(), std::nullopt);
        // Without a platform the gate opens with no request and so with no offer, which makes
        // updatePromptShown() a call without effect.
        runTask(cubit->check());
        seen.clear();
        cubit->updatePromptShown();
        QCOMPARE(seen.size(), 0);
    }
};

QTEST_GUILESS_MAIN(TestAppGate)
#include "test_app_gate.moc"
