/*
 * Drives ProfileCubit::load() against a scripted HTTPS server and checks both the order of
 * published states and the final one. Each test gets a new server, and makeClient() points the
 * shared HTTP defaults at it before building the interceptor, API client, user service and cubit
 * on top. A stateChanged signal appends the cubit's current state to seen. Answers are scripted
 * before load() is called, and runTask() then waits for the coroutine to finish.
 */
#include "bloc/profile/profile_cubit.h"
#include "task_runner.h"
#include "test_https_server.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

class TestProfileCubit : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpsServer> server;
    std::shared_ptr<ApiClient> api;
    std::unique_ptr<ProfileCubit> cubit;
    QList<ProfileState> seen;

    // Can run twice within one test: noConnection() uses it to swap in another address. Clearing
    // seen drops what the earlier cubit published, and the defaults are written before the client
    // exists, so it cannot start out with the previous URL.
    void makeClient(const QUrl& baseUrl) {
        HttpClientSettings::defaults().baseUrl = baseUrl;
        HttpClientSettings::defaults().extraCaCertificates =
            TestHttpsServer::sharedCaCertificates();
        api = std::make_shared<ApiClient>(std::make_shared<Interceptor>());
        cubit = std::make_unique<ProfileCubit>(std::make_shared<UserService>(api));
        seen.clear();
        connect(cubit.get(), &StateHolder::stateChanged, this, [this] { seen << cubit->state(); });
    }

private slots:
    void init() {
        server = std::make_unique<TestHttpsServer>();
        QVERIFY(server->isListening());
        makeClient(server->url());
    }
    // Teardown goes from user to used, so the fixture has let go of its cubit and client before
    // their server disappears.
    void cleanup() {
        cubit.reset();
        api.reset();
        server.reset();
    }

    // The id arrives as the string "12" and is read as 12, the tier PREMIUM is lowered to premium,
    // and the number 5 in premium_until is dropped. isPremium() still holds, so it does not depend
    // on an end date.
    void loadPublishesLoadingThenTheProfile() {
        server->route("GET", "/me",
                      ScriptedAnswer::envelope(200, "ok",
                                               QJsonObject{{"id", "12"},
                                                           {"username", "sara"},
                                                           {"tier", "PREMIUM"},
                                                           {"premium_until", 5}}));
        runTask(cubit->load());

        // The first publication is delivered although the state already was ProfileLoading.
        QCOMPARE(seen.size(), 2);
        QVERIFY(std::holds_alternative<ProfileLoading>(seen[0]));
        const UserProfile& profile = std::get<ProfileLoaded>(cubit->state()).profile;
        QCOMPARE(profile.id, 12);
        QCOMPARE(profile.tier, "premium");
        QVERIFY(!profile.premiumUntil);
        QVERIFY(cubit->isPremium());
        QVERIFY(!server->lastRequest().rawQuery.contains("protocol"));
    }

    void failures_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("message");
        QTest::newRow("server error")
            << ScriptedAnswer::envelope(503, "down") << "الخادم غير متاح حالياً، حاول لاحقاً";
        QTest::newRow("data is not an object")
            << ScriptedAnswer::envelope(200, "ok", QJsonValue("sara"))
            << "إعدادات السيرفر غير صالحة، تواصل مع الدعم";
        QTest::newRow("session ended")
            << ScriptedAnswer::envelope(401, "x", QJsonObject{{"error_code", "AUTH_INVALID"}})
            << "انتهت الجلسة، سجّل الدخول مجدداً";
        // A 404 that carries no error_code ends in the general message; the server's own text is
        // not shown.
        QTest::newRow("not found without code")
            << ScriptedAnswer::envelope(404, "Not found") << "حدث خطأ غير متوقع، حاول مرة أخرى";
    }
    void failures() {
        QFETCH(ScriptedAnswer, answer);
        server->route("GET", "/me", answer);
        runTask(cubit->load());
        QCOMPARE(seen.size(), 2);
        QTEST(std::get<ProfileFailure>(cubit->state()).message, "message");
        QVERIFY(std::holds_alternative<ProfileFailure>(cubit->state()));
    }

    void noConnection() {
        makeClient(
            QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(TestHttpsServer::closedPort())));
        runTask(cubit->load());
        QCOMPARE(std::get<ProfileFailure>(cubit->state()).message,
                 "تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت");
    }

    // Overlapping loads are not guarded: the answer that arrives last stays.
    void theLaterAnswerRemains() {
        server->enqueue(
            "GET", "/me",
            ScriptedAnswer::envelope(200, "ok", QJsonObject{{"username", "slow"}}).after(300ms));
        server->enqueue("GET", "/me",
                        ScriptedAnswer::envelope(200, "ok", QJsonObject{{"username", "fast"}}));
        // Both requests must be under way before either is awaited. The first takes the queued
        // slow answer (300 ms), the second the fast one, so seen becomes loading, fast, slow: the
        // second load adds no further ProfileLoading.
        auto first = cubit->load();
        auto second = cubit->load();
        runTask(std::move(first));
        runTask(std::move(second));
        QCOMPARE(server->requestCount(), 2);
        QCOMPARE(seen.size(), 3);
        QCOMPARE(std::get<ProfileLoaded>(seen[1]).profile.username, "fast");
        QCOMPARE(std::get<ProfileLoaded>(seen[2]).profile.username, "slow");
    }
};

QTEST_GUILESS_MAIN(TestProfileCubit)
#include "test_profile_cubit.moc"
