// The developer log around API calls: "→ " and "← " lines, and never a request body or an
// Authorization value, also when the call fails.
#include "constants.h"
#include "services/api_client.h"
#include "test_https_server.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>

#include <QCoro/QCoroTask>

// Registers the type with Qt's meta-type system so that a data table can have a ScriptedAnswer
// column.
Q_DECLARE_METATYPE(ScriptedAnswer)

namespace {

// Lives at file scope because a Qt message handler is a plain function pointer and can carry no
// state of its own.
QStringList captured;

// Puts the category in front of the text, so a message in category ApiClient is kept as "ApiClient
// → POST ...". A null category becomes an empty string.
void capture(QtMsgType, const QMessageLogContext& context, const QString& message) {
    captured << QString::fromLatin1(context.category ? context.category : "") + QLatin1Char(' ') +
                    message;
}

} // namespace

class TestApiLog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        _server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(_server->isListening());
        // Everything our classes and the network stack may say, at every level.
        QLoggingCategory::setFilterRules(QStringLiteral("*=true"));
    }

    void secretsStayOutOfTheLog_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("lastLine");
        QTest::newRow("success") << ScriptedAnswer::envelope(200, "ok")
                                 << "ApiClient ← 200 POST /oauth/zelmora/login";
        QTest::newRow("failure")
            << ScriptedAnswer::envelope(401, "bad", QJsonObject{{"error_code", "LOGIN_INVALID"}})
            << "ApiClient ← ✖ POST /oauth/zelmora/login: ServerException(401 LOGIN_INVALID): bad";
    }
    void secretsStayOutOfTheLog() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, lastLine);
        _server->enqueue(answer);
        ApiClient client(nullptr);

        captured.clear();
        const QtMessageHandler previous = qInstallMessageHandler(capture);
        const QJsonObject body{{"username", "someone"}, {"password", "pw-in-the-body-7731"}};
        // The two header values and the body fields are distinctive strings, so finding one in the
        // log can only mean that it came from this call.
        const ApiCallOptions options{.headers = {{"Authorization", "Bearer token-value-5521"},
                                                 {"register-key", "regkey-value-9904"}},
                                     .requiresAuth = false};
        // The closure is a temporary that the coroutine still uses after it suspends. It stays
        // alive because waitFor blocks inside the same full expression.
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            try {
                co_await client.post(ApiConstants::login, body, options);
            } catch (...) {
            }
        }());
        // Restored before the first check: a failing check returns from the function at once and
        // would leave capture installed for later tests.
        qInstallMessageHandler(previous);

        QCOMPARE(_server->requestCount() > 0, true);
        // Shows that the password really went out; otherwise its absence from the log would prove
        // nothing.
        QVERIFY(_server->lastRequest().body.contains("pw-in-the-body-7731"));
        const QString all = captured.join(QLatin1Char('\n'));
        // On a string list, contains compares whole entries, so the logged line must match
        // exactly, with nothing appended.
        QVERIFY2(captured.contains("ApiClient → POST /oauth/zelmora/login"), qPrintable(all));
        QVERIFY2(captured.contains(lastLine), qPrintable(all));
        for (const char* secret :
             {"pw-in-the-body-7731", "token-value-5521", "regkey-value-9904", "someone"})
            QVERIFY2(!all.contains(QLatin1String(secret)), secret);
    }

private:
    std::unique_ptr<TestHttpsServer> _server;
};

QTEST_GUILESS_MAIN(TestApiLog)
#include "test_api_log.moc"
