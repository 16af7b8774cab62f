/*
 * Runs KeyService through a real ApiClient against scripted answers and checks both the returned
 * keys and the requests that were made. The tests script the key list with GET and the
 * provisioning answer with PUT, run one service call to its end, then look at the result, the
 * error or the request count. The server lives for the whole run, while its script, its request
 * record and the service are renewed before each test. The clock is fixed, so the expiry rules
 * give the same result on every run.
 */
#include "fake_clock.h"
#include "services/api_client.h"
#include "services/key_service.h"
#include "task_runner.h"
#include "test_https_server.h"
#include "utils/errors/api_exception.h"
#include "utils/errors/error_messages.h"
#include "utils/errors/format_exception.h"

#include <QJsonArray>
#include <QTest>

namespace {

// Builds a usable WireGuard key as the server would list it. Fields in extra replace the defaults,
// because insert overwrites an existing name: {{"protocol", "openvpn"}} turns it into an OpenVPN
// key.
QJsonObject key(const QString& code, const QString& config, const QJsonObject& extra = {}) {
    QJsonObject json{{"server_code", code}, {"protocol", "wireguard"}, {"config_text", config}};
    for (auto it = extra.begin(); it != extra.end(); ++it)
        json.insert(it.key(), it.value());
    return json;
}

} // namespace

// KeyService against the loopback HTTPS server: what it asks for and what it makes of the answers.
class TestKeyService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        _server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(_server->isListening());
    }
    // Also runs before each data row. Clearing the request record matters because the tests
    // compare absolute request counts.
    void init() {
        _server->clearScript();
        _server->clearRequests();
        _keys = std::make_unique<KeyService>(
            std::make_shared<ApiClient>(std::make_shared<Interceptor>()), _clock);
    }

    void listKeepsOrderAndSkipsNonObjects() {
        // Four elements are listed, and the number and the string are dropped without an error,
        // which leaves two keys in their listed order.
        _server->route("GET", "/me/keys",
                       ScriptedAnswer::envelope(
                           200, "ok", QJsonArray{key("a", "A"), 5, "text", key("b", "B")}));
        const QList<VpnKey> keys = runTask(_keys->listKeys());
        QCOMPARE(keys.size(), 2);
        QCOMPARE(keys[0].serverCode, QStringLiteral("a"));
        QCOMPARE(keys[1].configText, QStringLiteral("B"));
    }

    void oneMalformedKeyFailsTheList() {
        // Unlike a number or a string, an object that lacks a needed field is not skipped: the
        // good key before it is lost as well and the call throws.
        _server->route(
            "GET", "/me/keys",
            ScriptedAnswer::envelope(200, "ok",
                                     QJsonArray{key("a", "A"), QJsonObject{{"server_code", "b"}}}));
        try {
            runTask(_keys->listKeys());
            // Reached only if no exception came; without it the test would pass on an accepted
            // list.
            QFAIL("the list was accepted");
        } catch (const FormatException& error) {
            QCOMPARE(error.message(), QStringLiteral("config_text missing"));
        }
    }

    // Which listed key is reused; "" means none fits and a key is provisioned.
    void reuseRule_data() {
        QTest::addColumn<QJsonArray>("listed");
        QTest::addColumn<QString>("reused");
        // The fixed clock stands at 2026-01-01 12:00 UTC, so the first value is about twelve hours
        // past and the second is exactly now.
        const QJsonObject past{{"expires_at", "2025-12-31T23:59:59Z"}};
        const QJsonObject now{{"expires_at", "2026-01-01T12:00:00Z"}};
        QTest::newRow("first of two usable")
            << QJsonArray{key("de1", "one"), key("de1", "two")} << "one";
        QTest::newRow("protocol in any case")
            << QJsonArray{key("de1", "one", {{"protocol", "WireGuard"}})} << "one";
        // Server codes are compared with case, so "DE1" is not a match for "de1", while the
        // protocol above matches in any case.
        QTest::newRow("other server, then match")
            << QJsonArray{key("DE1", "upper"), key("de1", "exact")} << "exact";
        QTest::newRow("revoking skipped")
            << QJsonArray{key("de1", "old", {{"revocation_pending", true}}), key("de1", "new")}
            << "new";
        // Only a JSON true marks a key as being revoked; the string "true" does not.
        QTest::newRow("revoking as text still usable")
            << QJsonArray{key("de1", "one", {{"revocation_pending", "true"}})} << "one";
        // A key counts as expired only once the clock has passed its time, not at the moment of
        // equality.
        QTest::newRow("expiring this instant still usable")
            << QJsonArray{key("de1", "one", now)} << "one";
        QTest::newRow("unparsable expiry never expires")
            << QJsonArray{key("de1", "one", {{"expires_at", "tomorrow"}})} << "one";
        QTest::newRow("only expired") << QJsonArray{key("de1", "one", past)} << "";
        QTest::newRow("only revoking")
            << QJsonArray{key("de1", "one", {{"revocation_pending", true}})} << "";
        QTest::newRow("only openvpn")
            << QJsonArray{key("de1", "one", {{"protocol", "openvpn"}})} << "";
        QTest::newRow("empty list") << QJsonArray{} << "";
    }
    void reuseRule() {
        QFETCH(QJsonArray, listed);
        QFETCH(QString, reused);
        _server->route("GET", "/me/keys", ScriptedAnswer::envelope(200, "ok", listed));
        // Scripted for every row, so a needless PUT would succeed and show up in the request count
        // and not as an error.
        _server->route("PUT", "/me/keys/de1/wireguard",
                       ScriptedAnswer::envelope(200, "ok", key("de1", "fresh")));
        const VpnKey got = runTask(_keys->wireGuardKeyFor(QStringLiteral("de1")));
        const bool provisioned = reused.isEmpty();
        QCOMPARE(got.configText, provisioned ? QStringLiteral("fresh") : reused);
        // One request is the GET of the list; the second is the PUT that follows when no listed
        // key fits.
        QCOMPARE(_server->requestCount(), provisioned ? 2 : 1);
        if (provisioned) {
            QCOMPARE(_server->lastRequest().method, QByteArray("PUT"));
            // Server and protocol are both in the path, so the PUT carries no body.
            QVERIFY(_server->lastRequest().body.isEmpty());
        }
    }

    // A failed list is not treated as an empty one: a 503 must reach the caller, and the count of
    // one shows that no PUT followed.
    void listFailureProvisionsNothing() {
        _server->route("GET", "/me/keys", ScriptedAnswer::envelope(503, "down"));
        QVERIFY_THROWS_EXCEPTION(ServerException, runTask(_keys->wireGuardKeyFor("de1")));
        QCOMPARE(_server->requestCount(), 1);
    }

    void backendRefusalTravelsWithItsCode() {
        _server->route("GET", "/me/keys", ScriptedAnswer::envelope(200, "ok", QJsonArray{}));
        _server->route("PUT", "/me/keys/de1/wireguard",
                       ScriptedAnswer::json(
                           409, QJsonObject{{"code", 409},
                                            {"msg", "full"},
                                            {"data", QJsonObject{{"error_code", "SERVER_FULL"}}}}));
        // Catches everything because the message is looked up from the exception pointer, whatever
        // its type. The text tells the user that this server is full and to choose another, so
        // SERVER_FULL survived the way up from the 409.
        try {
            runTask(_keys->wireGuardKeyFor("de1"));
            QFAIL("no failure");
        } catch (...) {
            QCOMPARE(ErrorMessages::of(std::current_exception()),
                     QStringLiteral("هذا السيرفر ممتلئ حالياً، اختر سيرفراً آخر"));
        }
    }

    void provisionedKeyMustBeAnObject() {
        // createKey asks for a key without reading the list first, so only the PUT is scripted. An
        // array is refused even though the key inside it is valid.
        _server->route("PUT", "/me/keys/de1/wireguard",
                       ScriptedAnswer::envelope(200, "ok", QJsonArray{key("de1", "x")}));
        QVERIFY_THROWS_EXCEPTION(FormatException, runTask(_keys->createKey("de1")));
    }

private:
    // The expiry times in the reuse rows are chosen around this instant.
    FakeClock _clock{QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC)};
    std::unique_ptr<TestHttpsServer> _server;
    std::unique_ptr<KeyService> _keys;
};

QTEST_GUILESS_MAIN(TestKeyService)
#include "test_key_service.moc"
