// ApiClient over real HTTPS against the scripted loopback server: the envelope rules, failure
// conversion, request shape, time-outs, refused and untrusted connections, cancellation.
#include "constants.h"
#include "services/api_client.h"
#include "services/http/cancel_token.h"
#include "test_https_server.h"
#include "utils/errors/api_exception.h"
#include "utils/errors/error_messages.h"
#include "utils/text/json_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

// Column values travel through Qt's meta-type system, so a type of our own must be declared to it
// before addColumn and QFETCH can use it.
Q_DECLARE_METATYPE(ScriptedAnswer)
Q_DECLARE_METATYPE(QueryParameters)

namespace {

// Runs a call to its end; the failure, if any, comes back as an exception_ptr.
struct Outcome {
    // run() fills either this or the error, so an empty response means that the call threw.
    std::optional<ApiResponse> response;
    std::exception_ptr error;

    // Rethrowing lets the catch clause do the type check, so a derived class matches as well:
    // asking for ApiException also finds a ServerException. Null means either no error or one of
    // another type. The pointer must not be used after this Outcome is gone.
    template <typename E> const E* errorAs() const {
        try {
            if (error)
                std::rethrow_exception(error);
        } catch (const E& e) {
            return &e; // the object lives as long as `error` holds it
        } catch (...) {
        }
        return nullptr;
    }
    // Empty text stands for success, which lets a data row expect "" when no failure is due.
    QString errorText() const {
        if (const auto* api = errorAs<ApiException>())
            return api->toString();
        // Keeps an exception outside the ApiException family from looking like a success.
        return error ? QStringLiteral("<other exception>") : QString();
    }
};

// Blocks until the task is finished, so tests can read the result in plain sequence. The task has
// already started when it arrives here; this awaits its end.
Outcome run(QCoro::Task<ApiResponse> task) {
    Outcome outcome;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            outcome.response = co_await std::move(task);
        } catch (...) {
            // Takes every exception type, unlike a handler for ApiException alone, so an
            // unexpected one shows up in the comparison of the test that caused it.
            outcome.error = std::current_exception();
        }
    }());
    return outcome;
}

// Keeps two cases apart that are easily confused: no data at all gives "<absent>", while a JSON
// null that was sent gives "null".
QString dataText(const std::optional<QJsonValue>& data) {
    return data ? jsonText(*data) : QStringLiteral("<absent>");
}

// Options written in braces right in an awaited call are destroyed twice by GCC 12 when the call
// fails; the client accepts only a named options object.
template <typename Options>
concept PostTakes = requires(ApiClient& client, Options&& options) {
    // Only asks whether the call would compile; nothing is sent. Forwarding preserves whether the
    // options are a named object or a temporary, which is the very difference being tested.
    client.post(QString(), std::nullopt, std::forward<Options>(options));
};
static_assert(PostTakes<const ApiCallOptions&>);
static_assert(PostTakes<ApiCallOptions&>);
// If post() ever begins to take temporaries, the build stops here instead of the problem appearing
// at run time in a failing call.
static_assert(!PostTakes<ApiCallOptions>);

} // namespace

// Most tests share one server registered as the default backend, script its next answer, and make
// a single call through run(), which turns the result into an Outcome. Those that need special
// limits, certificates or connection behaviour change the settings, and several of them start a
// server of their own.
class TestApiClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        _server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(_server->isListening());
    }
    void init() {
        // A queued answer that a failed test did not use would otherwise be served to the next
        // test, and request counts would include earlier calls.
        _server->clearScript();
        _server->clearRequests();
    }

    void successBodies_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("data");

        QTest::newRow("envelope") << ScriptedAnswer::envelope(200, "ok", QJsonObject{{"a", 1}})
                                  << 200 << "ok"
                                  << R"({"a":1})";
        // With no envelope to read, the code is taken from the HTTP status, the message is empty
        // and the data absent.
        QTest::newRow("204 without body") << ScriptedAnswer::text(204, "", "") << 204 << ""
                                          << "<absent>";
        // A body of nothing but white space counts as no body, even though it has bytes and a
        // content type.
        QTest::newRow("blank text body")
            << ScriptedAnswer::text(200, " \r\n\t ", "text/plain") << 200 << ""
            << "<absent>";
        QTest::newRow("empty JSON body")
            << ScriptedAnswer::text(200, "", "application/json") << 200 << ""
            << "<absent>";
        // The HTTP status alone decides about success. The 500 inside the envelope is handed to
        // the caller as it is and throws nothing.
        QTest::newRow("envelope code 500 inside a 200")
            << ScriptedAnswer::envelope(500, "x", QJsonValue::Undefined, 200) << 500 << "x"
            << "<absent>";
        // HTTP says 201 and the envelope 200: the envelope's code is the one reported, and a
        // missing message reads as empty text.
        QTest::newRow("msg missing")
            << ScriptedAnswer::json(201, QJsonObject{{"code", 200}}) << 200 << ""
            << "<absent>";
        // A type ending in +json is decoded as JSON too. The null message becomes empty text, but
        // the null data stays present.
        QTest::newRow("problem+json, data null")
            << ScriptedAnswer::text(200, R"({"code":200,"msg":null,"data":null})",
                                    "application/problem+json")
            << 200 << ""
            << "null";
        // The charset parameter must not hide the JSON type, and an unusual code such as 7 goes
        // through unchanged.
        QTest::newRow("text/json with charset")
            << ScriptedAnswer::text(200, R"({"code":7,"msg":"m","data":[1]})",
                                    "text/json; charset=utf-8")
            << 7 << "m"
            << "[1]";
    }
    void successBodies() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(int, code);
        QFETCH(QString, msg);
        QFETCH(QString, data);
        _server->enqueue(answer);
        ApiClient client(nullptr);
        const Outcome outcome = run(client.get(ApiConstants::me));
        QVERIFY2(outcome.response, qPrintable(outcome.errorText()));
        QCOMPARE(outcome.response->code(), code);
        QCOMPARE(outcome.response->msg(), msg);
        QCOMPARE(dataText(outcome.response->data()), data);
    }

    void unreadableSuccessBodies_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        // A success status does not make up for a body that is neither empty nor an envelope.
        QTest::newRow("OK as plain text") << ScriptedAnswer::text(200, "OK")
                                          << "ServerException(200): Unexpected body on success";
        // The text "200" is not converted into a number.
        QTest::newRow("code as text")
            << ScriptedAnswer::json(200, QJsonObject{{"code", "200"}, {"msg", "x"}})
            << "ServerException(200): Unexpected body on success";
        // 200.5 is not rounded. The 201 in the error is the HTTP status, as the envelope gave no
        // usable code.
        QTest::newRow("fractional code")
            << ScriptedAnswer::text(201, R"({"code":200.5})", "application/json")
            << "ServerException(201): Unexpected body on success";
        QTest::newRow("broken JSON") << ScriptedAnswer::text(200, "{\"code\":", "application/json")
                                     << "ServerException(200): Unexpected body on success";
    }
    void unreadableSuccessBodies() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        _server->enqueue(answer);
        ApiClient client(nullptr);
        const Outcome outcome = run(client.get(ApiConstants::me));
        QVERIFY(!outcome.response);
        QCOMPARE(outcome.errorText(), error);
        // The text alone would not prove the type that callers catch.
        QVERIFY(outcome.errorAs<ServerException>());
    }

    void failureStatuses_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        // The message meant for the user, compared separately from the technical text in the
        // column before it.
        QTest::addColumn<QString>("shown");

        QTest::newRow("401 AUTH_INVALID")
            << ScriptedAnswer::envelope(401, "Session ended",
                                        QJsonObject{{"error_code", "AUTH_INVALID"}})
            << "ServerException(401 AUTH_INVALID): Session ended"
            << "انتهت الجلسة، سجّل الدخول مجدداً";
        // A page that is not JSON keeps its HTTP status, while its markup stays out of the error
        // text. The user's message follows from the 502.
        QTest::newRow("502 HTML page")
            << ScriptedAnswer::text(502, "<html><body>Bad gateway</body></html>", "text/html")
            << "ServerException(502): Non-JSON response (HTTP 502)"
            << "الخادم غير متاح حالياً، حاول لاحقاً";
        QTest::newRow("404 without error code")
            << ScriptedAnswer::envelope(404, "Not found") << "ServerException(404): Not found"
            << "حدث خطأ غير متوقع، حاول مرة أخرى";
        // The error code is more specific than the status: a plain 503 would not tell the user to
        // choose another server.
        QTest::newRow("503 SERVER_FULL")
            << ScriptedAnswer::envelope(503, "full", QJsonObject{{"error_code", "SERVER_FULL"}})
            << "ServerException(503 SERVER_FULL): full"
            << "هذا السيرفر ممتلئ حالياً، اختر سيرفراً آخر";
        // An error code without a text of its own falls back to the status, so this row shows the
        // same message as the 502.
        QTest::newRow("500 unknown code")
            << ScriptedAnswer::envelope(500, "boom", QJsonObject{{"error_code", "NEW_THING"}})
            << "ServerException(500 NEW_THING): boom"
            << "الخادم غير متاح حالياً، حاول لاحقاً";
        // HTTP 500 makes the call fail, but 418 from the envelope is what gets reported. The
        // user's message follows 418 as well: it is the general one of the 404 row, not the one
        // for an unavailable server.
        QTest::newRow("envelope code wins over status")
            << ScriptedAnswer::envelope(418, "tea", QJsonValue::Undefined, 500)
            << "ServerException(418): tea"
            << "حدث خطأ غير متوقع، حاول مرة أخرى";
    }
    void failureStatuses() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        QFETCH(QString, shown);
        _server->enqueue(answer);
        ApiClient client(nullptr);
        const Outcome outcome = run(client.post(ApiConstants::logout));
        QCOMPARE(outcome.errorText(), error);
        QCOMPARE(ErrorMessages::of(outcome.error), shown);
    }

    void validationErrorCarriesFieldErrors() {
        _server->enqueue(
            ScriptedAnswer::envelope(422, "x",
                                     QJsonObject{{"error_code", "VALIDATION_ERROR"},
                                                 {"errors", QJsonObject{{"username", "taken"}}}}));
        ApiClient client(nullptr);
        const Outcome outcome = run(client.post(ApiConstants::registerAccount, QJsonObject{}));
        const auto* server = outcome.errorAs<ServerException>();
        // Later lines dereference the pointer, and QVERIFY leaves the test when it is null.
        QVERIFY(server);
        QCOMPARE(server->code(), 422);
        QCOMPARE(server->errorCode(), QStringLiteral("VALIDATION_ERROR"));
        // Each field name is mapped to its message, taken from the "errors" object inside the
        // envelope's data.
        QCOMPARE(server->fieldErrors(), (FieldErrors{{"username", "taken"}}));
        QCOMPARE(ErrorMessages::of(outcome.error), QStringLiteral("البيانات المرسلة غير صالحة"));
    }

    void requestShape() {
        _server->enqueue(ScriptedAnswer::envelope(200, "ok"));
        ApiClient client(nullptr);
        const QJsonObject body{{"username", "u"}, {"password", "p"}};
        // The lower-case "accept" is intended: it has to replace the client's own "Accept" header
        // despite the different spelling.
        const ApiCallOptions options{
            .headers = {{"register-key", "K1"}, {"accept", "application/vnd.test+json"}},
            .requiresAuth = false,
            .timeout = 30s};
        const Outcome outcome = run(client.post(ApiConstants::registerAccount, body, options));
        QVERIFY2(outcome.response, qPrintable(outcome.errorText()));
        const RecordedRequest request = _server->lastRequest();
        QCOMPARE(request.method, QByteArray("POST"));
        // fullPath includes the base URL's /api/v1, unlike the path by which routes are
        // registered.
        QCOMPARE(request.fullPath, QStringLiteral("/api/v1/oauth/zelmora/register"));
        QCOMPARE(request.header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(request.header("register-key"), QByteArray("K1"));
        QCOMPARE(request.json(), QJsonValue(body));
        // The call's header replaced the default one of the same name, whatever the case.
        int acceptHeaders = 0;
        for (const auto& [name, value] : request.headers)
            acceptHeaders += name.compare("Accept", Qt::CaseInsensitive) == 0 ? 1 : 0;
        // Counting is necessary because a lookup by name would not reveal a second header with the
        // same name.
        QCOMPARE(acceptHeaders, 1);
        QCOMPARE(request.header("Accept"), QByteArray("application/vnd.test+json"));
    }

    void defaultsWithoutBody() {
        _server->enqueue(ScriptedAnswer::envelope(200, "ok"));
        ApiClient client(nullptr);
        QVERIFY(run(client.get(ApiConstants::me)).response);
        const RecordedRequest request = _server->lastRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.header("Accept"), QByteArray("application/json"));
        // Content-Type is tied to a body: requestShape() gets one with its JSON, and a call
        // without a body must not have it.
        QVERIFY(!request.header("Content-Type"));
        QVERIFY(request.body.isEmpty());
    }

    void urlBuilding_data() {
        QTest::addColumn<QString>("base");
        QTest::addColumn<QString>("path");
        QTest::addColumn<QueryParameters>("query");
        QTest::addColumn<QString>("fullPath");
        QTest::addColumn<QString>("rawQuery");

        // The value holds a blank, "&" and "=". Encoded as %20, %26 and %3D they remain part of
        // the value and cannot begin a second parameter named x.
        QTest::newRow("query encoded")
            << "" << ApiConstants::myServers << QueryParameters{{"protocol", "wire guard&x=1"}}
            << "/api/v1/me/servers"
            << "protocol=wire%20guard%26x%3D1";
        // Parameters already in the path come first, and those of the call are joined with "&"
        // instead of a second "?".
        QTest::newRow("path with a query")
            << ""
            << "/me/servers?a=1" << QueryParameters{{"protocol", "wireguard"}}
            << "/api/v1/me/servers"
            << "a=1&protocol=wireguard";
        // The base ends in one slash and the path starts with two; the three together shrink to a
        // single one.
        QTest::newRow("doubled slashes") << "/"
                                         << "//me" << QueryParameters{} << "/api/v1/me"
                                         << "";
        // The slashes and the question mark of the code become %2F and %3F, so the code remains
        // one path segment. The ".." inside it therefore cannot climb up the path, and no query
        // begins.
        QTest::newRow("code with a slash and a query")
            << "" << ApiConstants::keyFor("de/../x?y") << QueryParameters{}
            << "/api/v1/me/keys/de%2F..%2Fx%3Fy/wireguard"
            << "";
        // Only "." and ".." have a special meaning as path segments; three dots are an ordinary
        // name and must arrive unchanged.
        QTest::newRow("code of three dots") << "" << ApiConstants::keyFor("...")
                                            << QueryParameters{} << "/api/v1/me/keys/.../wireguard"
                                            << "";
    }
    void urlBuilding() {
        QFETCH(QString, base);
        QFETCH(QString, path);
        QFETCH(QueryParameters, query);
        QFETCH(QString, fullPath);
        QFETCH(QString, rawQuery);
        _server->enqueue(ScriptedAnswer::envelope(200, "ok"));
        HttpClientSettings settings = HttpClientSettings::defaults();
        // The suffix is added as text, so a row can give the base a trailing slash.
        settings.baseUrl = QUrl(_server->url().toString() + base);
        ApiClient client(nullptr, settings);
        const Outcome outcome = run(client.get(path, query));
        QVERIFY2(outcome.response, qPrintable(outcome.errorText()));
        QCOMPARE(_server->lastRequest().fullPath, fullPath);
        QCOMPARE(_server->lastRequest().rawQuery, rawQuery);
    }

    void putUsesTheKeyPath() {
        // Registered for PUT on this one path without the base prefix, so a wrong method or path
        // would not get this answer.
        _server->route("PUT", ApiConstants::keyFor("nl-1"),
                       ScriptedAnswer::envelope(200, "ok", QJsonObject{{"config_text", "x"}}));
        ApiClient client(nullptr);
        const Outcome outcome = run(client.put(ApiConstants::keyFor("nl-1")));
        QVERIFY2(outcome.response, qPrintable(outcome.errorText()));
        QCOMPARE(_server->lastRequest().path, QStringLiteral("/me/keys/nl-1/wireguard"));
    }

    // Time-outs, with limits short enough for a test. The connect case uses a server that accepts
    // the TCP connection but never answers the TLS handshake: connecting covers both.
    void timeouts_data() {
        QTest::addColumn<int>("connectMs");
        QTest::addColumn<int>("receiveMs");
        QTest::addColumn<int>("callMs"); // 0: none
        QTest::addColumn<bool>("stallHandshake");
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");

        // The receive limit is far longer than the 300 ms for connecting, so a wrong choice of
        // limit would show in the error text.
        QTest::newRow("connect") << 300 << 5000 << 0 << true << ScriptedAnswer::noAnswer()
                                 << "NetworkException: Timed out: Connection not established "
                                    "within 300 ms";
        QTest::newRow("receive") << 5000 << 300 << 0 << false << ScriptedAnswer::noAnswer()
                                 << "NetworkException: Timed out: No data received within 300 ms";
        // The call's 300 ms replace the client's 5000 ms, and the answer after 3 s is too late for
        // them.
        QTest::newRow("per-call shorter than receive")
            << 5000 << 5000 << 300 << false << ScriptedAnswer::envelope(200, "late").after(3s)
            << "NetworkException: Timed out: No data received within 300 ms";
        // The call's limit can also lengthen the wait: the answer after 800 ms misses the client's
        // 300 ms but is well within the call's 3000 ms, so no error is expected.
        QTest::newRow("per-call longer than receive")
            << 5000 << 300 << 3000 << false << ScriptedAnswer::envelope(200, "late").after(800ms)
            << "";
    }
    void timeouts() {
        QFETCH(int, connectMs);
        QFETCH(int, receiveMs);
        QFETCH(int, callMs);
        QFETCH(bool, stallHandshake);
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);

        // A stalled handshake would block every other test on the shared server, so this one has
        // its own.
        TestHttpsServer server;
        server.setHandshakeStalled(stallHandshake);
        server.enqueue(answer);
        HttpClientSettings settings = HttpClientSettings::defaults();
        settings.baseUrl = server.url();
        settings.connectTimeout = std::chrono::milliseconds(connectMs);
        settings.receiveTimeout = std::chrono::milliseconds(receiveMs);
        ApiClient client(nullptr, settings);
        // Left empty for 0, which means that the client's receive limit applies.
        std::optional<std::chrono::milliseconds> perCall;
        if (callMs > 0)
            perCall = std::chrono::milliseconds(callMs);
        const ApiCallOptions options{.requiresAuth = false, .timeout = perCall};
        const Outcome outcome = run(client.post(ApiConstants::login, QJsonObject{}, options));

        QCOMPARE(outcome.errorText(), error);
        // The row that succeeds has no exception to look into.
        if (error.isEmpty())
            return;
        const auto* network = outcome.errorAs<NetworkException>();
        QVERIFY(network);
        // The two flags tell the causes apart, and a time-out must set only its own.
        QVERIFY(network->isTimeout());
        QVERIFY(!network->isConnectionRefused());
        QCOMPARE(ErrorMessages::of(outcome.error),
                 QStringLiteral("انتهت مهلة الاتصال، حاول مرة أخرى"));
    }

    void refusedConnection() {
        HttpClientSettings settings = HttpClientSettings::defaults();
        settings.baseUrl =
            QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(TestHttpsServer::closedPort()));
        ApiClient client(nullptr, settings);
        const Outcome outcome = run(client.get(ApiConstants::me));
        const auto* network = outcome.errorAs<NetworkException>();
        QVERIFY(network);
        QVERIFY(network->isConnectionRefused());
        QVERIFY(!network->isTimeout());
        // Just the beginning is compared; the detail after it is left open.
        QVERIFY2(network->message().startsWith("Connection failed: "),
                 qPrintable(network->message()));
        QCOMPARE(ErrorMessages::of(outcome.error),
                 QStringLiteral("تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت"));
    }

    void closedConnectionIsNotRefused() {
        TestHttpsServer server;
        // A standing route rather than a queued answer, so a repeated attempt would be closed in
        // the same way.
        server.route("GET", ApiConstants::me, ScriptedAnswer::closeConnection());
        HttpClientSettings settings = HttpClientSettings::defaults();
        settings.baseUrl = server.url();
        ApiClient client(nullptr, settings);
        const Outcome outcome = run(client.get(ApiConstants::me));
        const auto* network = outcome.errorAs<NetworkException>();
        QVERIFY2(network, qPrintable(outcome.errorText()));
        // The server was there and took the connection before closing it, which is different from
        // nobody listening on the port.
        QVERIFY(!network->isConnectionRefused());
        QVERIFY(!network->isTimeout());
    }

    void untrustedCertificate() {
        // This server's certificate comes from a CA of its own, which the default settings do not
        // trust.
        TestHttpsServer stranger(TestHttpsServer::Ca::Own);
        stranger.route("GET", ApiConstants::me, ScriptedAnswer::envelope(200, "ok"));
        HttpClientSettings settings = HttpClientSettings::defaults();
        settings.baseUrl = stranger.url();
        {
            ApiClient client(nullptr, settings);
            const Outcome outcome = run(client.get(ApiConstants::me));
            QCOMPARE(outcome.errorText(), QStringLiteral("NetworkException: Bad certificate"));
            QCOMPARE(ErrorMessages::of(outcome.error),
                     QStringLiteral("تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت"));
            // The connection is given up before any HTTP request is sent, so not even the path
            // reaches the stranger.
            QCOMPARE(stranger.requestCount(), 0);
        }
        // The same server is fine for a fresh client that trusts its CA.
        settings.extraCaCertificates = stranger.caCertificates();
        // The answer is a standing route, so it is still there for this second client.
        ApiClient trusting(nullptr, settings);
        const Outcome outcome = run(trusting.get(ApiConstants::me));
        QVERIFY2(outcome.response, qPrintable(outcome.errorText()));
    }

    void cancelledWhileWaiting() {
        _server->route("POST", ApiConstants::login, ScriptedAnswer::noAnswer());
        ApiClient client(nullptr);
        auto token = std::make_shared<CancelToken>();
        // Cancelling from the server's signal fixes the moment: the request has arrived, and the
        // route makes sure no answer can overtake the cancel.
        QObject::connect(_server.get(), &TestHttpsServer::requestReceived, token.get(),
                         [token] { token->cancel(); });
        const ApiCallOptions options{.requiresAuth = false, .cancelToken = token};
        const Outcome outcome = run(client.post(ApiConstants::login, QJsonObject{}, options));
        QCOMPARE(outcome.errorText(), QStringLiteral("NetworkException: Request cancelled"));
        // Shows that the request had really gone out, in contrast to cancelledBeforeSending().
        QCOMPARE(_server->requestCount(), 1);
        QCOMPARE(ErrorMessages::of(outcome.error),
                 QStringLiteral("تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت"));
    }

    void cancelledBeforeSending() {
        ApiClient client(nullptr);
        auto token = std::make_shared<CancelToken>();
        // The token remembers the cancel, so a call that gets it only afterwards must still stop.
        token->cancel();
        const ApiCallOptions options{.requiresAuth = false, .cancelToken = token};
        const Outcome outcome = run(client.post(ApiConstants::login, QJsonObject{}, options));
        QCOMPARE(outcome.errorText(), QStringLiteral("NetworkException: Request cancelled"));
        // The same error as for a cancel while waiting, but here nothing may reach the server.
        QCOMPARE(_server->requestCount(), 0);
    }

    void overlappingCalls() {
        _server->route("GET", ApiConstants::me, ScriptedAnswer::envelope(200, "slow").after(300ms));
        _server->route("GET", ApiConstants::myKeys, ScriptedAnswer::envelope(200, "fast"));
        ApiClient client(nullptr);
        QStringList finished;
        // The path is taken by value so that the coroutine has its own copy across the wait. The
        // lambda is named because both tasks use its captures until they end.
        auto call = [&](QString path) -> QCoro::Task<void> {
            const ApiResponse response = co_await client.get(path);
            finished << response.msg();
        };
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            // Both tasks start when called, so the two requests are under way before the first is
            // awaited.
            auto slow = call(ApiConstants::me);
            auto fast = call(ApiConstants::myKeys);
            co_await std::move(slow);
            co_await std::move(fast);
        }());
        // If the client handled one call after the other, the slow one would finish first; its 300
        // ms delay leaves room for the fast one to overtake it.
        QCOMPARE(finished, (QStringList{"fast", "slow"}));
    }

private:
    std::unique_ptr<TestHttpsServer> _server;
};

QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
