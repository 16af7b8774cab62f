// RegisterService and the two registration holders over real HTTPS against the scripted
// loopback server: request shape, bot-link rules, refusals, double submission, closing, and
// that the registration key stays out of every log line.
#include "bloc/register/register_cubit.h"
#include "bloc/register/register_link_cubit.h"
#include "constants.h"
#include "services/api_client.h"
#include "services/register_service.h"
#include "state_recorder.h"
#include "test_https_server.h"
#include "utils/errors/format_exception.h"
#include "utils/links/register_deep_link.h"
#include "utils/text/json_member_order.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QLoggingCategory>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

Q_DECLARE_METATYPE(ScriptedAnswer)

// A state for a table column (a bare variant of states is no QMetaType: it has no ordering).
struct Outcome {
    // Compared by alternative and by content, so a RegisterFailure with another message or other
    // field errors still fails the row.
    RegisterState state;
    bool operator==(const Outcome&) const = default;
};
Q_DECLARE_METATYPE(Outcome)

namespace {

const QString linkPath = ApiConstants::generateRegisterLink;
const QString registerPath = ApiConstants::registerAccount;
// Eighteen characters long, which the log test relies on, with a recognisable word in the middle
// so that a partly printed key can be found too.
const QString secretKey = QStringLiteral("rk_7Hq2-SECRET-9zX");

// A valid account for `username`, with this registration key.
RegistrationData account(const QString& key, const QString& username = QStringLiteral("ana_1")) {
    return {.firstName = QStringLiteral("Ana"),
            .lastName = QStringLiteral("Lee"),
            .username = username,
            .phone = QStringLiteral("123456"),
            .password = QStringLiteral("Password1"),
            .registrationKey = key};
}

// Collects every log line while alive, passing them on to the previous handler.
class LogCapture {
public:
    // Starts from an empty list, since lines() is shared by all instances and outlives them. The
    // handler found here is kept twice: in the member, for the destructor to put back, and in the
    // static slot, where handle() can reach it.
    LogCapture() {
        lines().clear();
        _previous = qInstallMessageHandler(&LogCapture::handle);
        previous() = _previous;
    }
    ~LogCapture() { qInstallMessageHandler(_previous); }
    static QStringList& lines() {
        static QStringList all;
        return all;
    }

private:
    static QtMessageHandler& previous() {
        static QtMessageHandler handler = nullptr;
        return handler;
    }
    // Qt takes a plain function pointer, so this function has no object to work on; the lines and
    // the previous handler therefore live in function-local statics. The category is put in front
    // of the text, so a later filter() can match either of them.
    static void handle(QtMsgType type, const QMessageLogContext& context, const QString& text) {
        lines().append(QString::fromUtf8(context.category ? context.category : "") + u' ' + text);
        if (previous())
            previous()(type, context, text);
    }
    QtMessageHandler _previous = nullptr;
};

} // namespace

// One server and one service serve the whole class, while cubits are created inside each test.
// Exact request counts work because init() empties the script and the recorded requests before
// every test and data row.
class TestRegistrationFlow : public QObject {
    Q_OBJECT
    std::unique_ptr<TestHttpsServer> server;
    std::shared_ptr<RegisterService> service;

private slots:
    void initTestCase() {
        // Info messages are switched on for all categories; otherwise the log test could find no
        // key simply because little had been written.
        QLoggingCategory::setFilterRules(QStringLiteral("*.info=true"));
        server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(server->isListening());
        // The client gets no interceptor, in line with the checks below that expect no
        // authorization header.
        service = std::make_shared<RegisterService>(std::make_shared<ApiClient>(nullptr));
    }
    void init() {
        server->clearScript();
        server->clearRequests();
    }

    void botLink_data() {
        QTest::addColumn<QJsonValue>("data");
        QTest::addColumn<QString>("link"); // "" = FormatException
        QTest::addColumn<QString>("error");
        const QString missing = QStringLiteral("Missing \"bot_link\" in response");
        auto with = [](const QJsonValue& v) { return QJsonValue(QJsonObject{{"bot_link", v}}); };
        QTest::newRow("no scheme") << with("t.me/ZelmoraBot") << "https://t.me/ZelmoraBot"
                                   << "";
        QTest::newRow("https kept")
            << with("https://t.me/ZelmoraBot?start=x") << "https://t.me/ZelmoraBot?start=x"
            << "";
        QTest::newRow("http kept") << with("http://t.me/ZelmoraBot") << "http://t.me/ZelmoraBot"
                                   << "";
        QTest::newRow("trimmed") << with(" \tt.me/ZelmoraBot\n") << "https://t.me/ZelmoraBot"
                                 << "";
        QTest::newRow("a number") << with(12345) << "https://12345"
                                  << "";
        QTest::newRow("empty") << with("") << "" << missing;
        QTest::newRow("blank") << with("  ") << "" << missing;
        QTest::newRow("null") << with(QJsonValue::Null) << "" << missing;
        QTest::newRow("absent") << QJsonValue(QJsonObject{}) << "" << missing;
        QTest::newRow("data not an object") << QJsonValue(QJsonArray{}) << ""
                                            << "Expected an object in \"data\" but got list";
    }
    void botLink() {
        QFETCH(QJsonValue, data);
        QFETCH(QString, link);
        QFETCH(QString, error);
        server->route("POST", linkPath, ScriptedAnswer::envelope(200, "ok", data));
        QString got;
        QString failure;
        // The lambda and the locals it captures by reference must outlive the coroutine; they do,
        // because waitFor() returns only once it has finished. The exception is caught inside and
        // carried out as text, since QCOMPARE contains a plain return, which a coroutine cannot
        // have.
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            try {
                got = co_await service->generateRegisterLink();
            } catch (const FormatException& e) {
                failure = e.message();
            }
        }());
        QCOMPARE(got, link);
        QCOMPARE(failure, error);
        QCOMPARE(server->requestCount(), 1);
        const RecordedRequest request = server->lastRequest();
        QCOMPARE(request.method, "POST");
        QVERIFY(request.body.isEmpty());
        QVERIFY(!request.header("authorization"));
    }

    // Names, username and phone lose their outer white space, including the no-break space U+00A0
    // and the mark U+FEFF, while inner spaces stay: " +1 234 567 " is sent as "+1 234 567". The
    // password goes out unchanged, because trimming it would register a different one from what
    // was typed.
    void registerSendsTheKeyAndTrimmedFields() {
        server->route("POST", registerPath, ScriptedAnswer::envelope(201, "created"));
        QCoro::waitFor(service->registerAccount({.firstName = QStringLiteral("\u00A0 محمد "),
                                                 .lastName = " Lee\t",
                                                 .username = "\uFEFFana_1 ",
                                                 .phone = " +1 234 567 ",
                                                 .password = " Pass word1 ",
                                                 .registrationKey = secretKey}));
        QCOMPARE(server->requestCount(), 1);
        const RecordedRequest request = server->lastRequest();
        QCOMPARE(request.method, "POST");
        QCOMPARE(request.header("register-key"), std::optional<QByteArray>(secretKey.toUtf8()));
        QVERIFY(!request.header("authorization"));
        const QJsonObject body = request.json().toObject();
        // Five members, all checked below, mean the registration key is not in the body; it
        // travels in the register-key header.
        QCOMPARE(body.size(), 5);
        QCOMPARE(body.value("username").toString(), "ana_1");
        QCOMPARE(body.value("password").toString(), " Pass word1 ");
        QCOMPARE(body.value("first_name").toString(), QStringLiteral("محمد"));
        QCOMPARE(body.value("last_name").toString(), "Lee");
        QCOMPARE(body.value("phone_number").toString(), "+1 234 567");
        // QJsonObject sorts its members by name, so the order actually sent has to be read from
        // the raw body.
        QCOMPARE(JsonMemberOrder::names(request.body, {}),
                 QStringList({"username", "password", "first_name", "last_name", "phone_number"}));
    }

    // CR LF inside the key would end the header line and begin another header. The service throws
    // std::invalid_argument before anything is sent, hence the request count of 0.
    void keyThatWouldBreakTheHeaderIsNotSent() {
        bool refused = false;
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            try {
                co_await service->registerAccount(account("k\r\nX-Injected: 1"));
            } catch (const std::invalid_argument&) {
                refused = true;
            }
        }());
        QVERIFY(refused);
        QCOMPARE(server->requestCount(), 0);
    }

    void linkHolder_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("text");
        QTest::newRow("ready") << ScriptedAnswer::envelope(
                                      200, "ok", QJsonObject{{"bot_link", "t.me/ZelmoraBot"}})
                               << "RegisterLinkReady"
                               << "https://t.me/ZelmoraBot";
        QTest::newRow("missing bot_link")
            << ScriptedAnswer::envelope(200, "ok", QJsonObject{}) << "RegisterLinkFailure"
            << "إعدادات السيرفر غير صالحة، تواصل مع الدعم";
        QTest::newRow("server down")
            << ScriptedAnswer::text(502, "<html>bad gateway</html>", "text/html")
            << "RegisterLinkFailure"
            << "الخادم غير متاح حالياً، حاول لاحقاً";
    }
    void linkHolder() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, kind);
        QFETCH(QString, text);
        // The 200 ms delay keeps the first request open, so the second requestLink() meets a
        // holder that is still loading.
        server->route("POST", linkPath, answer.after(200ms));
        RegisterLinkCubit cubit(service);
        auto seen = record(cubit);
        cubit.requestLink();
        cubit.requestLink(); // ignored while loading
        // One loading state and one result are expected. QTRY_COMPARE runs the event loop while it
        // waits, which the reply needs in order to arrive.
        QTRY_COMPARE(seen->size(), 2u);
        QVERIFY(std::holds_alternative<RegisterLinkLoading>(seen->at(0)));
        if (kind == u"RegisterLinkReady")
            QCOMPARE(cubit.state(), RegisterLinkState(RegisterLinkReady{text}));
        else
            QCOMPARE(cubit.state(), RegisterLinkState(RegisterLinkFailure{text}));
        QCOMPARE(server->requestCount(), 1);
        cubit.reset();
        QVERIFY(std::holds_alternative<RegisterLinkInitial>(cubit.state()));
    }

    // RegisterFailure takes a general message first, then messages by form field. The used phone
    // number goes under phone_number, although the server calls it phone, and leaves the general
    // message empty; the other refusals here fill only the general one.
    void submitOutcomes_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<Outcome>("outcome");
        QTest::newRow("success") << ScriptedAnswer::envelope(201, "created")
                                 << Outcome{RegisterSuccess{}};
        QTest::newRow("phone already used")
            << ScriptedAnswer::envelope(
                   422, "Validation failed",
                   QJsonObject{{"error_code", "VALIDATION_ERROR"},
                               {"errors", QJsonObject{{"phone", "Phone number is already used"}}}})
            << Outcome{RegisterFailure{std::nullopt, {{"phone_number", "رقم الهاتف مسجل مسبقاً"}}}};
        // Written as raw text because a QJsonObject would sort its members and put detail before
        // telegram. The body lists telegram first, so its message is the one shown.
        QTest::newRow("two unknown fields: the first the body lists")
            << ScriptedAnswer::text(400,
                                    R"({"code":400,"msg":"refused","data":{)"
                                    R"("telegram":"Telegram ID is already used",)"
                                    R"("detail":"registration invalid"}})",
                                    "application/json")
            << Outcome{RegisterFailure{"حساب تيليغرام هذا مرتبط بمستخدم آخر", {}}};
        QTest::newRow("expired key, no error code")
            << ScriptedAnswer::envelope(400, "Registration key not found or expired")
            << Outcome{RegisterFailure{"رمز التسجيل غير موجود أو منتهي الصلاحية", {}}};
        // The 5xx status wins over the field error in the body: username is not marked as taken.
        QTest::newRow("5xx with field errors")
            << ScriptedAnswer::envelope(500, "boom", QJsonObject{{"username", "taken"}})
            << Outcome{RegisterFailure{"حدث خطأ في الخادم، يرجى المحاولة لاحقاً", {}}};
        QTest::newRow("connection dropped")
            << ScriptedAnswer::closeConnection()
            << Outcome{RegisterFailure{"تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت", {}}};
    }
    void submitOutcomes() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(Outcome, outcome);
        server->route("POST", registerPath, answer.after(200ms));
        RegisterCubit cubit(service);
        auto seen = record(cubit);
        cubit.submit(account(secretKey));
        // The state must change before submit() returns, or a quick second press would find
        // nothing to stop it.
        QVERIFY(std::holds_alternative<RegisterSubmitting>(cubit.state()));
        // A second press while the first submission runs sends nothing.
        cubit.submit(account(secretKey));
        QTRY_COMPARE(seen->size(), 2u);
        QVERIFY(cubit.state() == outcome.state);
        // Qt's HTTP stack resends a request once when the connection closes before any answer;
        // the second press adds nothing in any case.
        QCOMPARE(server->requestCount(),
                 answer.action == ScriptedAnswer::Action::CloseConnection ? 2 : 1);
    }

    // The guard against double submission covers only a running request: after the 400 the same
    // cubit accepts another submit(), which the queued 201 answers.
    void failedFormCanBeSubmittedAgain() {
        server->enqueue("POST", registerPath, ScriptedAnswer::envelope(400, "invalid user data"));
        server->enqueue("POST", registerPath, ScriptedAnswer::envelope(201, "created"));
        RegisterCubit cubit(service);
        cubit.submit(account(secretKey));
        QTRY_VERIFY(std::holds_alternative<RegisterFailure>(cubit.state()));
        cubit.submit(account(secretKey, "ana_2"));
        QTRY_VERIFY(std::holds_alternative<RegisterSuccess>(cubit.state()));
        QCOMPARE(server->requestCount(), 2);
    }

    void closedHolderPublishesNothingLater() {
        server->route("POST", registerPath, ScriptedAnswer::envelope(201, "created").after(200ms));
        server->route(
            "POST", linkPath,
            ScriptedAnswer::envelope(200, "ok", QJsonObject{{"bot_link", "t.me/B"}}).after(200ms));
        RegisterCubit form(service);
        RegisterLinkCubit intro(service);
        auto formStates = record(form);
        auto introStates = record(intro);
        form.submit(account(secretKey));
        intro.requestLink();
        // Closing happens while both answers are pending. The requests still reach the server;
        // only later publications are dropped. The 400 ms wait outlasts the 200 ms answers, so a
        // count of 1 means nothing followed the submitting or loading state.
        form.close();
        intro.close();
        QVERIFY(server->waitForRequests(2));
        QTest::qWait(400);
        QCOMPARE(formStates->size(), 1u);
        QCOMPARE(introStates->size(), 1u);
    }

    // The request is already running when the cubit is destroyed, so its continuation must not
    // reach back into it. The answer is due after 100 ms, well within the final wait of 300 ms.
    void destroyedHolderIsNotTouched() {
        server->route("POST", registerPath, ScriptedAnswer::envelope(201, "created").after(100ms));
        auto cubit = std::make_unique<RegisterCubit>(service);
        cubit->submit(account(secretKey));
        cubit.reset();
        QVERIFY(server->waitForRequests(1));
        QTest::qWait(300); // the request completes with no holder left
    }

    void registrationKeyNeverLogged() {
        LogCapture capture;
        const auto link = RegisterDeepLink::tryParse("zelmora://app/register?key=" + secretKey);
        QVERIFY(link);
        qInfo().noquote() << link->toString();
        server->enqueue("POST", registerPath, ScriptedAnswer::envelope(201, "created"));
        server->enqueue("POST", registerPath,
                        ScriptedAnswer::envelope(400, "registration invalid",
                                                 QJsonObject{{"error_code", "X"}}));
        // Two closing answers are queued for one submission, because Qt repeats the request once
        // after a dropped connection. The three rounds below thus meet success, refusal and a lost
        // connection.
        server->enqueue("POST", registerPath, ScriptedAnswer::closeConnection());
        server->enqueue("POST", registerPath, ScriptedAnswer::closeConnection());
        for (int i = 0; i < 3; ++i) {
            RegisterCubit cubit(service);
            cubit.submit(account(link->key()));
            // Waiting for the outcome before the cubit goes out of scope lets each round log its
            // result, which the line counts below need.
            QTRY_VERIFY(!std::holds_alternative<RegisterSubmitting>(cubit.state()));
        }
        QVERIFY(server->requestCount() >= 3);
        const QStringList lines = LogCapture::lines();
        // The printed link gives only the length of its key, 18 characters, and finding it shows
        // that the qInfo() line above was captured.
        QVERIFY(lines.filter("RegisterDeepLink(key: 18 chars").size() == 1);
        QVERIFY(lines.filter("RegisterService").size() >= 1); // the log was really captured
        QVERIFY(lines.filter("RegisterCubit").size() >= 2);
        // Looking for the middle part as well catches a shortened key, which a search for the full
        // value would miss.
        for (const QString& line : lines)
            QVERIFY2(!line.contains(secretKey) && !line.contains("SECRET"), qPrintable(line));
    }
};

QTEST_GUILESS_MAIN(TestRegistrationFlow)
#include "test_registration_flow.moc"
