/*
 * Runs a real ServersCubit, with ServerService and UserService sharing one ApiClient, against a
 * scripted loopback HTTPS server and a preferences file on disk. Before each test init() builds a
 * new server, an emptied preferences file and, through makeClient(), the client and the cubit; the
 * signal connection made there collects the published states in seen. A test scripts the answers
 * for /me/servers and /me, runs load() or select() to its end with runTask, then compares seen,
 * the current state, the recorded requests and the saved code.
 */
#include "bloc/servers/servers_cubit.h"
#include "task_runner.h"
#include "test_https_server.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Text that does not parse as an array falls through to object(), which is empty for malformed
// text, so a typo in a test's JSON shows up as an empty object and not as a parse error.
QJsonValue json(const QByteArray& text) {
    const QJsonDocument document = QJsonDocument::fromJson(text);
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue(document.object());
}

// Tests address these entries by position: [0] and [2] are paid, [1] is free. The last one has no
// name on purpose, to check what is shown in its place.
const QByteArray catalogue = R"([
    {"code": "paid-1", "name": "Frankfurt", "country_code": "de", "is_free_server": false},
    {"code": "free-1", "name": "Amsterdam", "country_code": "nl", "is_free_server": true},
    {"code": "paid-2", "is_free_server": false}])";
const QByteArray freeUser = R"({"id": 1, "username": "sara", "tier": "free"})";
const QByteArray premiumUser = R"({"id": 1, "username": "sara", "tier": "premium"})";

// Keeping the list order lets one comparison check both which entries survived and how they are
// ordered.
QStringList codesOf(const QList<ServerInfo>& servers) {
    QStringList codes;
    for (const auto& server : servers)
        codes << server.code;
    return codes;
}

} // namespace

class TestServersCubit : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpsServer> server;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<ServerPreferences> preferences;
    std::unique_ptr<ServersCubit> cubit;
    // States in the order they were published, since the last makeClient() or explicit clear().
    QList<ServersState> seen;

    // Needs preferences to exist already. The settings are process-wide defaults, replaced on each
    // call, and are set before the ApiClient is built because it is given none of its own.
    // Replacing the cubit also drops the old one's connection, so a test may call this again after
    // init().
    void makeClient(const QUrl& baseUrl) {
        HttpClientSettings::defaults().baseUrl = baseUrl;
        HttpClientSettings::defaults().extraCaCertificates =
            TestHttpsServer::sharedCaCertificates();
        api = std::make_shared<ApiClient>(std::make_shared<Interceptor>());
        cubit = std::make_unique<ServersCubit>(std::make_shared<ServerService>(api),
                                               std::make_shared<UserService>(api), preferences);
        seen.clear();
        connect(cubit.get(), &StateHolder::stateChanged, this, [this] { seen << cubit->state(); });
    }

    // The reference points into the cubit's current state. Copy whatever must outlive the next
    // state change, as select() does with the server list.
    const ServersLoaded& loaded() {
        // QVERIFY leaves its function with a bare return, which would not compile in one that
        // returns a reference; the lambda takes that return instead. After a failed check std::get
        // throws.
        [&] { QVERIFY(std::holds_alternative<ServersLoaded>(cubit->state())); }();
        return std::get<ServersLoaded>(cubit->state());
    }

private slots:
    void init() {
        server = std::make_unique<TestHttpsServer>();
        QVERIFY(server->isListening());
        // Rows of a data-driven test share the function name and so the file; removing it first
        // keeps the selection saved by one row out of the next.
        const QString file = QDir::tempPath() + "/prefs-" + QTest::currentTestFunction() + ".conf";
        QFile::remove(file);
        preferences = std::make_shared<ServerPreferences>(std::make_shared<PreferencesStore>(file));
        makeClient(server->url());
    }
    void cleanup() {
        // Taken down from the user to the used: the cubit holds the services, they were given the
        // client, and the client talks to the server, which therefore goes last.
        cubit.reset();
        api.reset();
        server.reset();
    }

    // Catalogue and profile are both asked for before the server answers either, so the load
    // takes as long as the slower of the two, not their sum.
    void loadRunsItsThreeOperationsAtOnce() {
        // Stays at -1 if a second request never arrives, so the comparison with 0 fails in that
        // case too.
        int answeredWhenSecondArrived = -1;
        connect(server.get(), &TestHttpsServer::requestReceived, this, [&] {
            // Requests sent one after the other would give 1 here, because the second would wait
            // for the first answer.
            if (server->requestCount() == 2)
                answeredWhenSecondArrived = server->answerCount();
        });
        server->route("GET", "/me/servers",
                      ScriptedAnswer::envelope(200, "ok", json(catalogue)).after(400ms));
        server->route("GET", "/me",
                      ScriptedAnswer::envelope(200, "ok", json(freeUser)).after(600ms));

        runTask(cubit->load());

        QCOMPARE(answeredWhenSecondArrived, 0);
        QCOMPARE(loaded().servers.size(), 3);
        // The two requests may arrive in either order, so the catalogue's is picked by its path.
        const RecordedRequest catalogueRequest = server->requests().first().path == "/me/servers"
                                                     ? server->requests().first()
                                                     : server->requests().last();
        QCOMPARE(catalogueRequest.queryItem("protocol"), "wireguard");
    }

    void load_data() {
        QTest::addColumn<QByteArray>("servers");
        QTest::addColumn<QByteArray>("profile");
        QTest::addColumn<QString>("saved");
        QTest::addColumn<QStringList>("codes");
        QTest::addColumn<QString>("selected"); // empty: none
        QTest::addColumn<bool>("isPremium");

        const QStringList all{"paid-1", "free-1", "paid-2"};
        // paid-2 is locked for a free account, so the saved choice gives way to free-1.
        QTest::newRow("saved paid server, free user: the free one")
            << catalogue << freeUser << "paid-2" << all << "free-1" << false;
        QTest::newRow("saved paid server, premium user: the saved one")
            << catalogue << premiumUser << "paid-2" << all << "paid-2" << true;
        QTest::newRow("nothing saved, premium, only paid: the first")
            << QByteArray(R"([{"code": "p1"}, {"code": "p2"}])") << premiumUser << ""
            << QStringList{"p1", "p2"} << "p1" << true;
        // With no free server to fall back on, the first entry is selected although isPremium is
        // false; selected does not imply usable.
        QTest::newRow("nothing saved, free user, only paid: the first, locked")
            << QByteArray(R"([{"code": "p1"}, {"code": "p2"}])") << freeUser << ""
            << QStringList{"p1", "p2"} << "p1" << false;
        // The saved "x" matches nothing and there is no first entry either, yet isPremium still
        // comes from the profile.
        QTest::newRow("empty catalogue: no selection")
            << QByteArray("[]") << premiumUser << "x" << QStringList{} << "" << true;
        // Only entries that are not objects are dropped; an object without a code fails the whole
        // load, as loadFailure_data shows.
        QTest::newRow("entries that are not objects are skipped")
            << QByteArray(R"([1, "x", null, {"code": "a", "is_free_server": true}])") << freeUser
            << "" << QStringList{"a"} << "a" << false;
        // The end date outweighs the tier: the account counts as free, so the saved paid-1 gives
        // way to free-1.
        QTest::newRow("premium whose end has passed is a free user")
            << catalogue
            << QByteArray(R"({"tier": "premium", "premium_until": "2000-01-01T00:00:00Z"})")
            << "paid-1" << all << "free-1" << false;
    }
    void load() {
        QFETCH(QByteArray, servers);
        QFETCH(QByteArray, profile);
        QFETCH(QString, saved);
        // Writing nothing for an empty column keeps the final read at nullopt and not at an empty
        // code.
        if (!saved.isEmpty())
            runTask(preferences->writeSelectedCode(saved));
        server->route("GET", "/me/servers", ScriptedAnswer::envelope(200, "ok", json(servers)));
        server->route("GET", "/me", ScriptedAnswer::envelope(200, "ok", json(profile)));

        runTask(cubit->load());

        // Exactly ServersLoading and the outcome; an extra state in between would fail here.
        QCOMPARE(seen.size(), 2);
        QVERIFY(std::holds_alternative<ServersLoading>(seen.first()));
        QTEST(codesOf(loaded().servers), "codes");
        QTEST(loaded().selected ? loaded().selected->code : QString(), "selected");
        QTEST(loaded().isPremium, "isPremium");
        // Loading never writes the selection back.
        QCOMPARE(runTask(preferences->readSelectedCode()),
                 saved.isEmpty() ? std::nullopt : std::optional(saved));
    }

    void loadFailure_data() {
        QTest::addColumn<ScriptedAnswer>("servers");
        QTest::addColumn<ScriptedAnswer>("profile");
        QTest::addColumn<QString>("message");
        // A valid profile, so that a row using it can fail only through its servers answer.
        const auto fine = ScriptedAnswer::envelope(200, "ok", json(freeUser));
        QTest::newRow("entry without code")
            << ScriptedAnswer::envelope(200, "ok", json(R"([{"code": "a"}, {"name": "b"}])"))
            << fine << "إعدادات السيرفر غير صالحة، تواصل مع الدعم";
        QTest::newRow("data is not a list")
            << ScriptedAnswer::envelope(200, "ok", json(R"({"code": "a"})")) << fine
            << "إعدادات السيرفر غير صالحة، تواصل مع الدعم";
        QTest::newRow("profile fails with a server error")
            << ScriptedAnswer::envelope(200, "ok", json(catalogue))
            << ScriptedAnswer::envelope(500, "boom") << "الخادم غير متاح حالياً، حاول لاحقاً";
        // The servers answer is held for 300 ms, so the profile's 403 comes first and its message
        // is shown, not the one for the 500.
        QTest::newRow("the earlier failure wins")
            << ScriptedAnswer::envelope(500, "boom").after(300ms)
            << ScriptedAnswer::envelope(403, "x", QJsonObject{{"error_code", "AUTH_EXPIRED"}})
            << "انتهت الجلسة، سجّل الدخول مجدداً";
    }
    void loadFailure() {
        QFETCH(ScriptedAnswer, servers);
        QFETCH(ScriptedAnswer, profile);
        server->route("GET", "/me/servers", servers);
        server->route("GET", "/me", profile);

        runTask(cubit->load());

        // The failure that comes second must not publish a third state.
        QCOMPARE(seen.size(), 2);
        QVERIFY(std::holds_alternative<ServersFailure>(cubit->state()));
        QTEST(std::get<ServersFailure>(cubit->state()).message, "message");
    }

    void noConnectionFails() {
        // Replaces the client and cubit from init() with ones pointed at a port where nothing
        // listens.
        makeClient(
            QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(TestHttpsServer::closedPort())));
        runTask(cubit->load());
        QCOMPARE(std::get<ServersFailure>(cubit->state()).message,
                 "تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت");
    }

    void aSecondLoadWhileLoadingIsDropped() {
        server->route("GET", "/me/servers",
                      ScriptedAnswer::envelope(200, "ok", json(catalogue)).after(200ms));
        server->route("GET", "/me", ScriptedAnswer::envelope(200, "ok", json(freeUser)));
        // A QCoro task runs at once up to its first suspension, so ServersLoading is already set
        // when the second call is made.
        auto first = cubit->load();
        auto second = cubit->load();
        // Ready without the event loop having run: the dropped call returned before waiting for
        // anything.
        QVERIFY(second.isReady());
        runTask(std::move(first));
        QCOMPARE(seen.size(), 2);
        QVERIFY(std::holds_alternative<ServersLoaded>(seen.last()));
        // One load makes two requests; a second load that was not dropped would bring this to 4.
        QCOMPARE(server->requestCount(), 2);

        // Once finished, a load may run again (refresh).
        runTask(cubit->load());
        QCOMPARE(server->requestCount(), 4);
    }

    void select() {
        server->route("GET", "/me/servers", ScriptedAnswer::envelope(200, "ok", json(catalogue)));
        server->route("GET", "/me", ScriptedAnswer::envelope(200, "ok", json(freeUser)));

        // Its code is one the catalogue also has, so what stops the selection is the missing
        // loaded state.
        const ServerInfo anything = ServerInfo::fromJson(QJsonObject{{"code", "free-1"}});
        runTask(cubit->select(anything)); // not loaded yet: nothing
        QCOMPARE(seen.size(), 0);

        runTask(cubit->load());
        // Copied, because the later load replaces the state that loaded() refers to.
        const QList<ServerInfo> servers = loaded().servers;
        seen.clear();

        runTask(cubit->select(servers[0])); // paid, free user: locked
        runTask(cubit->select(servers[1])); // already selected
        QCOMPARE(seen.size(), 0);
        // The load chose free-1 by itself without saving it, and selecting it again does not save
        // it either.
        QCOMPARE(runTask(preferences->readSelectedCode()), std::nullopt);

        // A premium account may pick a paid server; the new state shows before the write ends.
        server->route("GET", "/me", ScriptedAnswer::envelope(200, "ok", json(premiumUser)));
        runTask(cubit->load());
        seen.clear();
        // Not awaited yet: the call has run up to the write, and the state is already published.
        auto selecting = cubit->select(servers[2]);
        QCOMPARE(seen.size(), 1);
        QCOMPARE(loaded().selected->code, "paid-2");
        // The write must finish before the preference is read back.
        runTask(std::move(selecting));
        QCOMPARE(runTask(preferences->readSelectedCode()), "paid-2");
    }

    void selectWhileLoadingDoesNothing() {
        server->route("GET", "/me/servers", ScriptedAnswer::envelope(200, "ok", json(catalogue)));
        server->route("GET", "/me", ScriptedAnswer::envelope(200, "ok", json(freeUser)));
        runTask(cubit->load());
        const ServerInfo other = loaded().servers[1];
        // The delay keeps the reload in ServersLoading for as long as select() runs.
        server->route("GET", "/me",
                      ScriptedAnswer::envelope(200, "ok", json(freeUser)).after(100ms));
        auto reloading = cubit->load();
        runTask(cubit->select(other));
        QVERIFY(std::holds_alternative<ServersLoading>(cubit->state()));
        // Lets the reload finish before cleanup() destroys the cubit it belongs to.
        runTask(std::move(reloading));
        QCOMPARE(runTask(preferences->readSelectedCode()), std::nullopt);
    }

    // What the screens read: servers in the backend's order with their flags, the lock of a
    // paid server on a free account, and the selection as the server itself.
    void loadedStateForTheScreens() {
        server->route("GET", "/me/servers", ScriptedAnswer::envelope(200, "ok", json(catalogue)));
        server->route("GET", "/me", ScriptedAnswer::envelope(200, "ok", json(freeUser)));
        runTask(cubit->load());
        // The pointer stays usable because nothing after this line changes the cubit's state.
        const auto* loaded = std::get_if<ServersLoaded>(&cubit->state());
        QVERIFY(loaded);
        const QList<ServerInfo>& servers = loaded->servers;
        QCOMPARE(servers.size(), 3);
        // The catalogue gives the country as lower-case "de".
        QCOMPARE(servers[0].flag(), "🇩🇪");
        QVERIFY(loaded->isLocked(servers[0]));
        QCOMPARE(loaded->selected, servers[1]);
        // This entry has no name in the catalogue, so its code stands in.
        QCOMPARE(servers[2].name, "paid-2");
        // The home screen hands this server on to the connection state machine as it is.
        QVERIFY(loaded->selected);
        QCOMPARE(loaded->selected->code, "free-1");
        QVERIFY(loaded->selected->isFree);
    }
};

// A main with a QCoreApplication and no GUI. The moc file is included below because the Q_OBJECT
// class is defined in this source file.
QTEST_GUILESS_MAIN(TestServersCubit)
#include "test_servers_cubit.moc"
