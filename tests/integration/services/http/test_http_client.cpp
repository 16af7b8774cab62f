// HttpClient over real HTTPS: the interceptor chain, decoding, connection reuse, and the test
// server's own scripting rules that other suites rely on.
#include "constants.h"
#include "services/api_client.h"
#include "services/http/http_client.h"
#include "test_https_server.h"

#include <QJsonObject>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

namespace {

// Records what passes and optionally rejects requests or resolves failures.
class Step : public Interceptor {
public:
    // The trace is held by reference and shared by the steps of a test, which is how it shows
    // their order across the chain. The list must outlive the steps.
    Step(QString name, QStringList& trace) : _name(std::move(name)), _trace(trace) {}

    bool rejectRequests = false;
    bool resolveFailures = false;
    // Gets one entry per request, in call order, including requests this step then rejects.
    QList<RequestAuthorization> authorizationSeen;

    // Returning a failure ends the request here; returning the request hands it to what follows.
    // The header added on the way is named after the step, X-Step-A for "A", so the server's
    // record can prove that the change was really sent.
    QCoro::Task<RequestOutcome> onRequest(HttpRequest request) override {
        _trace << _name + QStringLiteral(".request");
        authorizationSeen << request.authorization;
        if (rejectRequests) {
            HttpFailure failure;
            failure.kind = HttpFailure::Kind::Unknown;
            failure.message = _name + QStringLiteral(" said no");
            co_return RequestOutcome(failure);
        }
        request.headers.append({"X-Step-" + _name.toLatin1(), "1"});
        co_return RequestOutcome(std::move(request));
    }

    // A failure returned as it came goes on to the next step, while a response in its place turns
    // the call into a success for the caller.
    QCoro::Task<FailureOutcome> onError(HttpFailure failure) override {
        _trace << _name + QStringLiteral(".error");
        if (resolveFailures) {
            HttpResponse response;
            response.status = 200;
            response.data = QJsonObject{{"code", 200}, {"msg", "resolved by " + _name}};
            // Keeps the made-up response tied to the request that failed.
            response.request = failure.request;
            co_return FailureOutcome(response);
        }
        co_return FailureOutcome(std::move(failure));
    }

private:
    QString _name;
    QStringList& _trace;
};

HttpRequest requestFor(QByteArray method, QString path) {
    HttpRequest request;
    request.method = std::move(method);
    request.path = std::move(path);
    return request;
}

// After send() returns, one of the two is set: the response on success, the failure otherwise.
// Tests check the one they expect before reading from it.
struct Sent {
    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
};

// Turns the asynchronous call into a blocking one. Only HttpFailureError becomes a Sent; an
// exception of another type is not recorded here.
Sent send(HttpClient& client, HttpRequest request) {
    Sent sent;
    // The coroutine uses locals by reference, and its captures live in the temporary lambda
    // object. Both are still there because waitFor() returns only when the coroutine has finished.
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            sent.response = co_await client.send(std::move(request));
        } catch (const HttpFailureError& error) {
            sent.failure = error.failure();
        }
    }());
    return sent;
}

} // namespace

// One server serves the whole suite and is registered as the default backend, which is why clients
// built without settings reach it. Tests script an answer, send through a client and then compare
// the outcome with what the server recorded.
class TestHttpClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        _server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(_server->isListening());
    }
    void init() {
        // Answers left over from one test would be served to the next: scriptOrder() needs a path
        // nobody answers, which a remaining fallback would spoil. Counts such as 0 or 5 requests
        // likewise need an empty record.
        _server->clearScript();
        _server->clearRequests();
    }

    void requestStepsRunInOrder() {
        _server->enqueue(ScriptedAnswer::envelope(200, "ok"));
        QStringList trace;
        HttpClient client;
        client.addInterceptor(std::make_shared<Step>("A", trace));
        client.addInterceptor(std::make_shared<Step>("B", trace));
        const Sent sent = send(client, requestFor("GET", ApiConstants::me));
        QVERIFY(sent.response);
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(trace, (QStringList{"A.request", "B.request"}));
        QCOMPARE(_server->lastRequest().header("X-Step-A"), QByteArray("1"));
        QCOMPARE(_server->lastRequest().header("X-Step-B"), QByteArray("1"));
    }

    void rejectedRequestSkipsFailureSteps() {
        QStringList trace;
        HttpClient client;
        auto first = std::make_shared<Step>("A", trace);
        // The flag is set on the shared step before any request is sent; the client works with the
        // same object.
        first->rejectRequests = true;
        client.addInterceptor(first);
        client.addInterceptor(std::make_shared<Step>("B", trace));
        const Sent sent = send(client, requestFor("GET", ApiConstants::me));
        QVERIFY(sent.failure);
        QCOMPARE(sent.failure->message, QStringLiteral("A said no"));
        // After A's rejection B never sees the request, and no error step runs, not even A's own.
        QCOMPARE(trace, (QStringList{"A.request"}));
        QCOMPARE(_server->requestCount(), 0);
    }

    void failureStepsRunInOrderAndMayResolve() {
        _server->enqueue(ScriptedAnswer::envelope(500, "boom"));
        QStringList trace;
        HttpClient client;
        client.addInterceptor(std::make_shared<Step>("A", trace));
        auto second = std::make_shared<Step>("B", trace);
        second->resolveFailures = true;
        client.addInterceptor(second);
        const Sent sent = send(client, requestFor("GET", ApiConstants::me));
        QVERIFY(sent.response);
        QCOMPARE(sent.response->data.toObject().value("msg").toString(),
                 QStringLiteral("resolved by B"));
        // Failure steps run in the order they were added, A before B, and not in reverse. A passes
        // the failure on unchanged, so B still gets to resolve it.
        QCOMPARE(trace, (QStringList{"A.request", "B.request", "A.error", "B.error"}));
    }

    void badResponseCarriesTheDecodedAnswer() {
        _server->enqueue(ScriptedAnswer::envelope(409, "taken", QJsonObject{{"error_code", "X"}}));
        HttpClient client;
        const Sent sent = send(client, requestFor("POST", ApiConstants::login));
        QVERIFY(sent.failure);
        QCOMPARE(sent.failure->kind, HttpFailure::Kind::BadResponse);
        // The failure still holds the decoded answer, so a caller can read the envelope of a 409
        // just like that of a success.
        QVERIFY(sent.failure->response);
        QCOMPARE(sent.failure->response->status, 409);
        QCOMPARE(sent.failure->response->data.toObject().value("msg").toString(), "taken");
        QCOMPARE(sent.failure->request.path, ApiConstants::login);
    }

    void textBodyReplacesInvalidUtf8() {
        // Neither 0xff nor 0xfe can occur in UTF-8, and each becomes a replacement character of
        // its own, hence two in the expected text. The space after \xfe also ends the escape: an
        // "e" right behind it would be read as another hex digit.
        _server->enqueue(ScriptedAnswer::text(200, "ok \xff\xfe end", "text/plain"));
        HttpClient client;
        const Sent sent = send(client, requestFor("GET", ApiConstants::me));
        QVERIFY(sent.response);
        QCOMPARE(sent.response->data.toString(), QStringLiteral("ok \uFFFD\uFFFD end"));
        QCOMPARE(sent.response->contentType, QByteArray("text/plain"));
    }

    void apiClientMarksRequiresAuth() {
        // The four calls go to different paths, and the fallback answers them all without a route
        // for each.
        _server->setFallback(ScriptedAnswer::envelope(200, "ok"));
        QStringList trace;
        auto step = std::make_shared<Step>("A", trace);
        ApiClient client(step);
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            co_await client.get(ApiConstants::me);
            co_await client.put(ApiConstants::keyFor("x"));
            // A named object is needed, since post() does not accept temporary options.
            const ApiCallOptions withoutSession{.requiresAuth = false};
            co_await client.post(ApiConstants::login, QJsonObject{}, withoutSession);
            co_await client.post(ApiConstants::logout);
        }());
        QCOMPARE(step->authorizationSeen.size(), 4);
        // The entries follow the order of the calls above: only the third, which passed options,
        // is without the requirement, so true is the default.
        QCOMPARE(step->authorizationSeen[0].required, true);
        QCOMPARE(step->authorizationSeen[1].required, true);
        QCOMPARE(step->authorizationSeen[2].required, false);
        QCOMPARE(step->authorizationSeen[3].required, true);
    }

    void clientGoneWhileWaiting() {
        // With no answer ever coming, only the destruction of the client can end the call.
        _server->route("GET", ApiConstants::me, ScriptedAnswer::noAnswer());
        auto client = std::make_unique<HttpClient>();
        Sent sent;
        bool done = false;
        // The lambda is kept in a variable because its coroutine goes on after this statement and
        // still uses the captures stored in it.
        auto call = [&]() -> QCoro::Task<void> {
            try {
                sent.response = co_await client->send(requestFor("GET", ApiConstants::me));
            } catch (const HttpFailureError& error) {
                sent.failure = error.failure();
            }
            done = true;
        };
        auto task = call();
        // Makes sure the request is really waiting at the server; otherwise the client might go
        // before anything was sent.
        QVERIFY(_server->waitForRequests(1));
        client.reset();
        // The failure may arrive through the event loop after reset() has returned, so the check
        // is repeated while events are processed.
        QTRY_VERIFY(done);
        QVERIFY(sent.failure);
        QCOMPARE(sent.failure->kind, HttpFailure::Kind::Cancelled);
    }

    // The fixture: one kept-alive connection for calls in a row, a new one after "close".
    void connectionsAreKeptAlive() {
        // A server of its own starts with no connections, whatever the other tests have opened on
        // the shared one.
        TestHttpsServer server;
        server.setFallback(ScriptedAnswer::envelope(200, "ok"));
        HttpClientSettings settings = HttpClientSettings::defaults();
        settings.baseUrl = server.url();
        HttpClient client(settings);
        QVERIFY(send(client, requestFor("GET", ApiConstants::me)).response);
        QVERIFY(send(client, requestFor("POST", ApiConstants::logout)).response);
        QCOMPARE(server.connectionCount(), 1);

        HttpRequest closing = requestFor("GET", ApiConstants::me);
        // The closing request itself still travels on connection 1; only the request after it
        // needs a new one, which makes 2 in total.
        closing.setHeader("Connection", "close");
        QVERIFY(send(client, closing).response);
        QVERIFY(send(client, requestFor("GET", ApiConstants::me)).response);
        QCOMPARE(server.connectionCount(), 2);
        QCOMPARE(server.requests().last().connection, 2);
    }

    void scriptOrder() {
        // An answer from the global queue goes first, then one from the route's queue, then the
        // standing answer. Queued answers are used up once, so three equal requests get three
        // different messages. The order of the set-up lines is deliberately not the order of use.
        _server->route("GET", "/me", ScriptedAnswer::envelope(200, "standing"));
        _server->enqueue("GET", "/me", ScriptedAnswer::envelope(200, "route queue"));
        _server->enqueue(ScriptedAnswer::envelope(200, "global queue"));
        _server->route("GET", "/me/keys", [](const RecordedRequest& request) {
            return ScriptedAnswer::envelope(200, request.queryItem("who").value_or("nobody"));
        });
        HttpClient client;
        auto msgOf = [&](HttpRequest request) {
            const Sent sent = send(client, std::move(request));
            return sent.response ? sent.response->data.toObject().value("msg").toString()
                                 : QStringLiteral("<failed>");
        };
        HttpRequest keys = requestFor("GET", "/me/keys");
        // The blank has to survive encoding by the client and decoding by the server for the
        // handler to echo "a b".
        keys.query = {{"who", "a b"}};
        QCOMPARE(msgOf(requestFor("GET", "/me")), QStringLiteral("global queue"));
        QCOMPARE(msgOf(requestFor("GET", "/me")), QStringLiteral("route queue"));
        QCOMPARE(msgOf(requestFor("GET", "/me")), QStringLiteral("standing"));
        QCOMPARE(msgOf(keys), QStringLiteral("a b"));
        QCOMPARE(msgOf(requestFor("GET", "/nowhere")), QStringLiteral("<failed>"));
        // Three calls to /me, one to /me/keys and one to /nowhere: the request that nobody
        // answered is recorded too.
        QCOMPARE(_server->requestCount(), 5);
    }

private:
    std::unique_ptr<TestHttpsServer> _server;
};

QTEST_GUILESS_MAIN(TestHttpClient)
#include "test_http_client.moc"
