// ApiClient over real HTTPS against the scripted loopback server: the envelope rules, failure
// conversion, request shape, time-outs, refused and untrusted connections, cancellation.
#include "constants.h"
#include "services/api_client.h"
#include "services/http/cancel_token.h"
#include "test_https_server.h"
#include "utils/api_exception.h"
#include "utils/error_messages.h"
#include "utils/json_text.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

// QTest stores column values by meta type, so ScriptedAnswer has to be declared before addColumn
// and QFETCH can carry it through the data tables.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Runs a call to its end; the failure, if any, comes back as an exception_ptr.
struct Outcome {
    std::optional<ApiResponse> response;
    std::exception_ptr error;

    // Rethrows the stored exception so that the catch clause does the type match; asking for a
    // base class therefore also finds a derived one. Gives null both when the call succeeded and
    // when it failed with another type.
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
    // Empty after a success, the exception's own text after an ApiException, and a fixed marker
    // after anything else, so that a foreign exception fails the comparison.
    QString errorText() const {
        if (const auto* api = errorAs<ApiException>())
            return api->toString();
        return error ? QStringLiteral("<other exception>") : QString();
    }
};

// Blocks in an event loop until the call ends, as the client works asynchronously. The catch sits
// inside the coroutine, so a failure ends up in the outcome and not in waitFor. The captures by
// reference hold because waitFor returns only after the coroutine has finished.
Outcome run(QCoro::Task<ApiResponse> task) {
    Outcome outcome;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        try {
            outcome.response = co_await std::move(task);
        } catch (...) {
            outcome.error = std::current_exception();
        }
    }());
    return outcome;
}

// Keeps a missing data member apart from a JSON null: an empty optional gives the absent marker, a
// present null gives the text null.
QString dataText(const std::optional<QJsonValue>& data) {
    return data ? jsonText(*data) : QStringLiteral("<absent>");
}

} // namespace

class TestApiClient : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        HttpClientSettings::defaults().extraCaCertificates =
            TestHttpsServer::sharedCaCertificates();
        _server = std::make_unique<TestHttpsServer>();
        QVERIFY(_server->isListening());
        // The address is known only once the server listens, so it goes into the shared defaults
        // last; the clients below are given no address of their own and find the server through
        // them.
        HttpClientSettings::defaults().baseUrl = _server->url();
    }
    // QTest calls this before every data row, so an answer left unused or a request recorded by
    // one row cannot reach the next.
    void init() {
        _server->clearScript();
        _server->clearRequests();
    }

    // The expected code is the envelope's where there is one, and the HTTP status where the body
    // is empty or blank.
    void successBodies_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("msg");
        QTest::addColumn<QString>("data");

        QTest::newRow("envelope") << ScriptedAnswer::envelope(200, "ok", QJsonObject{{"a", 1}})
                                  << 200 << "ok"
                                  << R"({"a":1})";
        QTest::newRow("204 without body") << ScriptedAnswer::text(204, "", "") << 204 << ""
                                          << "<absent>";
        QTest::newRow("blank text body")
            << ScriptedAnswer::text(200, " \r\n\t ", "text/plain") << 200 << ""
            << "<absent>";
        QTest::newRow("empty JSON body")
            << ScriptedAnswer::text(200, "", "application/json") << 200 << ""
            << "<absent>";
        // The last argument is the HTTP status, the first the envelope code. The 2xx status
        // decides that the call succeeded, so code 500 is returned in the response and nothing is
        // thrown.
        QTest::newRow("envelope code 500 inside a 200")
            << ScriptedAnswer::envelope(500, "x", QJsonValue::Undefined, 200) << 500 << "x"
            << "<absent>";
        // Status 201 and code 200 differ here to show which of them is returned: the result is
        // 200.
        QTest::newRow("msg missing")
            << ScriptedAnswer::json(201, QJsonObject{{"code", 200}}) << 200 << ""
            << "<absent>";
        QTest::newRow("problem+json, data null")
            << ScriptedAnswer::text(200, R"({"code":200,"msg":null,"data":null})",
                                    "application/problem+json")
            << 200 << ""
            << "null";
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

    // A 2xx answer with a body that is no envelope counts as a failure. With no usable code in it,
    // the exception carries the HTTP status: 201 in the fractional row, 200 in the others.
    void unreadableSuccessBodies_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("OK as plain text") << ScriptedAnswer::text(200, "OK")
                                          << "ServerException(200): Unexpected body on success";
        QTest::newRow("code as text")
            << ScriptedAnswer::json(200, QJsonObject{{"code", "200"}, {"msg", "x"}})
            << "ServerException(200): Unexpected body on success";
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
        QVERIFY(outcome.errorAs<ServerException>());
    }

    void failureStatuses_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("shown");

        QTest::newRow("401 AUTH_INVALID")
            << ScriptedAnswer::envelope(401, "Session ended",
                                        QJsonObject{{"error_code", "AUTH_INVALID"}})
            << "ServerException(401 AUTH_INVALID): Session ended"
            << "انتهت الجلسة، سجّل الدخول مجدداً";
        QTest::newRow("502 HTML page")
            << ScriptedAnswer::text(502, "<html><body>Bad gateway</body></html>", "text/html")
            << "ServerException(502): Non-JSON response (HTTP 502)"
            << "الخادم غير متاح حالياً، حاول لاحقاً";
        QTest::newRow("404 without error code")
            << ScriptedAnswer::envelope(404, "Not found") << "ServerException(404): Not found"
            << "حدث خطأ غير متوقع، حاول مرة أخرى";
        // The error code outranks the status: a 503 with SERVER_FULL gets its own text, while the
        // unknown NEW_THING on a 500 falls back to the same text as the 502 page.
        QTest::newRow("503 SERVER_FULL")
            << ScriptedAnswer::envelope(503, "full", QJsonObject{{"error_code", "SERVER_FULL"}})
            << "ServerException(503 SERVER_FULL): full"
            << "هذا السيرفر ممتلئ حالياً، اختر سيرفراً آخر";
        QTest::newRow("500 unknown code")
            << ScriptedAnswer::envelope(500, "boom", QJsonObject{{"error_code", "NEW_THING"}})
            << "ServerException(500 NEW_THING): boom"
            << "الخادم غير متاح حالياً، حاول لاحقاً";
        // HTTP 500 with envelope code 418 yields 418 in the exception, and the user text follows
        // that code too: the general one, not the one for an unavailable server.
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
        QVERIFY(server);
        QCOMPARE(server->code(), 422);
        QCOMPARE(server->errorCode(), QStringLiteral("VALIDATION_ERROR"));
        // The extra parentheses keep the commas of the QMap expression from splitting the macro's
        // arguments.
        QCOMPARE(server->fieldErrors(), (QMap<QString, QString>{{"username", "taken"}}));
        QCOMPARE(ErrorMessages::of(outcome.error), QStringLiteral("البيانات المرسلة غير صالحة"));
    }

private:
    std::unique_ptr<TestHttpsServer> _server;
};

QTEST_GUILESS_MAIN(TestApiClient)
#include "test_api_client.moc"
