// A tunnel that comes up or goes down changes the route to the backend; connections kept alive
// from before cannot carry requests any more. The clients then move to fresh connections while
// requests in flight finish where they are.
#include "scripted_tunnel_plugin.h"
#include "services/http/http_client.h"
#include "services/vpn_service.h"
#include "task_runner.h"
#include "test_https_server.h"

#include <QJsonObject>
#include <QTest>

using namespace std::chrono_literals;

namespace {
HttpRequest get(const QString& path) {
    HttpRequest request;
    request.method = "GET";
    request.path = path;
    return request;
}

// The connection number the server saw for a request sent now.
int connectionOf(HttpClient& client, TestHttpsServer& server) {
    // The request runs to its end before the server's record is read, so the last recorded request
    // is this one as long as the test has no other in flight.
    runTask(client.send(get(QStringLiteral("/me"))));
    return server.lastRequest().connection;
}
} // namespace

// Each test gets a server of its own, so connection numbers and counts start afresh and can be
// compared with fixed values.
class TestConnectionRenewal : public QObject {
    Q_OBJECT

    std::unique_ptr<TestHttpsServer> _server;

    // Reads the URL of the current server, so it can only be called after init() has made one.
    HttpClientSettings settings() const {
        HttpClientSettings settings;
        settings.baseUrl = _server->url();
        settings.extraCaCertificates = TestHttpsServer::sharedCaCertificates();
        return settings;
    }

private slots:
    void init() {
        _server = std::make_unique<TestHttpsServer>();
        QVERIFY(_server->isListening());
        _server->route("GET", "/me", ScriptedAnswer::envelope(200, "ok", QJsonObject{}));
    }
    void cleanup() { _server.reset(); }

    void everyClientMovesToANewConnection() {
        HttpClient first(settings());
        HttpClient second(settings());
        const int firstBefore = connectionOf(first, *_server);
        const int secondBefore = connectionOf(second, *_server);
        QCOMPARE(connectionOf(first, *_server), firstBefore); // kept alive until told otherwise

        // A static call that names no client, yet both must react to it.
        HttpClient::renewAllConnections();
        const int firstAfter = connectionOf(first, *_server);
        const int secondAfter = connectionOf(second, *_server);
        // Neither client may fall back on an old connection, its own or the other's, nor share the
        // new one. Two connections before and two after make the 4 counted below.
        QVERIFY(firstAfter != firstBefore && firstAfter != secondBefore);
        QVERIFY(secondAfter != secondBefore && secondAfter != firstAfter);
        QCOMPARE(_server->connectionCount(), 4);
    }

    void requestsInFlightFinishOnTheirConnection() {
        HttpClient client(settings());
        _server->route("GET", "/slow",
                       ScriptedAnswer::envelope(200, "slow", QJsonObject{}).after(400ms));
        // QCoro tasks start when called, so the request goes out here although its answer is
        // awaited only after the renewal.
        QCoro::Task<HttpResponse> slow = client.send(get(QStringLiteral("/slow")));
        // Without this wait the renewal could come before the request has reached the server, and
        // nothing would be in flight.
        QVERIFY(_server->waitForRequests(1));

        HttpClient::renewAllConnections();
        const HttpResponse answer = runTask(std::move(slow));
        QCOMPARE(answer.status, 200);
        QCOMPARE(answer.data.toObject().value("msg").toString(), QStringLiteral("slow"));
        QCOMPARE(_server->requests().first().connection, 1);
        QCOMPARE(connectionOf(client, *_server), 2);
    }

    void tunnelStagesRenew_data() {
        QTest::addColumn<QString>("stage");
        QTest::addColumn<bool>("renewed");
        QTest::newRow("up") << "connected" << true;
        QTest::newRow("down") << "disconnected" << true;
        QTest::newRow("on its way") << "connecting" << false;
        QTest::newRow("failed") << "error" << false;
    }
    void tunnelStagesRenew() {
        QFETCH(QString, stage);
        QFETCH(bool, renewed);
        ScriptedTunnelPlugin plugin;
        // The service holds a pointer to the plugin; declared later, it is destroyed first.
        VpnService service(&plugin);
        runTask(service.initialize([](VpnStage) {}, [](const VpnTrafficStats&) {}));
        HttpClient client(settings());
        // Opens the connection that the stage may retire, so it has to come before the report.
        const int before = connectionOf(client, *_server);

        plugin.reportStage(stage);
        // Comparing two booleans checks both directions: "connected" must change the number,
        // "connecting" must leave it alone.
        QCOMPARE(connectionOf(client, *_server) != before, renewed);
    }
};

QTEST_GUILESS_MAIN(TestConnectionRenewal)
#include "test_connection_renewal.moc"
