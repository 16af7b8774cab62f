// Failure conversion (fromHttpFailure, fromResponse), text forms, the Arabic messages and keyFor.
#include "constants.h"
#include "services/http/api_errors.h"
#include "services/http/http_failure.h"
#include "utils/errors/api_exception.h"
#include "utils/errors/error_messages.h"
#include "utils/errors/format_exception.h"
#include "utils/errors/register_error_messages.h"

#include <QDirIterator>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

#include <stdexcept>

// Lets the failure kind be used as a column type in fromHttpFailure_data.
Q_DECLARE_METATYPE(HttpFailure::Kind)

namespace {

// The expected texts are written out here instead of being read from ErrorMessages, so a change of
// wording there fails the tests. They are the ones shared by several cases; texts used less often
// stand in the tables.
const QString timedOut = QStringLiteral("انتهت مهلة الاتصال، حاول مرة أخرى");
const QString noConnection = QStringLiteral("تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت");
const QString serverDown = QStringLiteral("الخادم غير متاح حالياً، حاول لاحقاً");
const QString badData = QStringLiteral("إعدادات السيرفر غير صالحة، تواصل مع الدعم");
const QString unexpected = QStringLiteral("حدث خطأ غير متوقع، حاول مرة أخرى");
const QString sessionEnded = QStringLiteral("انتهت الجلسة، سجّل الدخول مجدداً");
const QString requestRefused =
    QStringLiteral("الخادم لم يقبل هذا الطلب، حدّث التطبيق وحاول مرة أخرى");

// Builds a response as the HTTP layer would hand it over. An empty body becomes an Undefined
// value, meaning that no JSON arrived, while a body that fails to parse becomes an empty object.
// The two are different inputs for fromResponse.
HttpResponse responseOf(int status, const QByteArray& json) {
    HttpResponse response;
    response.status = status;
    response.data = json.isEmpty() ? QJsonValue(QJsonValue::Undefined)
                                   : QJsonValue(QJsonDocument::fromJson(json).object());
    return response;
}

// An exception_ptr can be examined only by rethrowing it. Catching ApiException by reference also
// takes its subclasses with their own text, and anything else yields a marker that makes a failed
// comparison readable. The pointer must not be null, since rethrowing a null one is undefined.
QString textOf(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.toString();
    } catch (...) {
    }
    return QStringLiteral("<not an ApiException>");
}

// Every failure the reference backend answers with, as written in its sources: the error_code
// (or the codes of a choice between two) and the message beside it, when it is a literal.
QList<std::pair<QString, QString>> backendFailures() {
    // Matches a call with a three-digit status. Group 1 is the second argument up to the next
    // comma, and group 2 is the third argument if it is a string literal. For example,
    // refused(409, "MAX_KEYS", "limit") gives "MAX_KEYS" with its quotes, and limit without them.
    // A message that is not a literal leaves group 2 empty.
    static const QRegularExpression call(QStringLiteral(
        "(?:ApiError|failure|refused)\\(\\s*\\d{3},\\s*([^,]+),\\s*(?:\"([^\"]*)\")?"));
    // Applied to group 1 alone. For full ? "SERVER_FULL" : "MAX_KEYS" it finds both codes, and
    // each is stored with the same message.
    static const QRegularExpression codeLiteral(QStringLiteral("\"([A-Z][A-Z0-9_]+)\""));
    QList<std::pair<QString, QString>> failures;
    // The directory is a macro that the build must define as a string literal. The search includes
    // subfolders.
    QDirIterator files(QStringLiteral(ZELMORA_BACKEND_SOURCE_DIR), {"*.cpp", "*.h"}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // Unreadable files are passed over. If nothing at all is found, the empty list is turned
        // into a failing row by everyBackendCodeHasAText_data.
        if (!file.open(QIODevice::ReadOnly))
            continue;
        // The file is read whole, not line by line, so a call whose arguments are spread over
        // several lines still matches.
        const QString source = QString::fromUtf8(file.readAll());
        for (const auto& found : call.globalMatch(source)) {
            for (const auto& code : codeLiteral.globalMatch(found.captured(1))) {
                const std::pair<QString, QString> failure{code.captured(1), found.captured(2)};
                // The same failure raised in several places gives one entry. The pair is compared,
                // so one code with two messages stays as two entries.
                if (!failures.contains(failure))
                    failures.append(failure);
            }
        }
    }
    return failures;
}

// E is deduced from the argument, so the stored exception keeps its concrete type, which
// ErrorMessages::of needs to tell the cases apart. It need not be an exception class:
// messagesForOtherFailures passes an int.
template <typename E> std::exception_ptr ptr(E error) {
    return std::make_exception_ptr(std::move(error));
}

} // namespace

class TestApiErrors : public QObject {
    Q_OBJECT

private slots:
    void fromHttpFailure_data() {
        QTest::addColumn<HttpFailure::Kind>("kind");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("underlying");
        QTest::addColumn<int>("socketErrno"); // -1: none
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("isTimeout");
        QTest::addColumn<bool>("isRefused");

        using K = HttpFailure::Kind;
        // The three timeout kinds lead to the same text and flag; only the message after the colon
        // differs.
        QTest::newRow("connect timeout")
            << K::ConnectionTimeout << "slow"
            << "" << -1 << "NetworkException: Timed out: slow" << true << false;
        QTest::newRow("send timeout")
            << K::SendTimeout << "s"
            << "" << -1 << "NetworkException: Timed out: s" << true << false;
        QTest::newRow("receive timeout")
            << K::ReceiveTimeout << "r"
            << "" << -1 << "NetworkException: Timed out: r" << true << false;
        // The failure's own message is dropped here and for a cancelled request: "self signed" and
        // "whatever" do not show up in the text.
        QTest::newRow("bad certificate")
            << K::BadCertificate << "self signed"
            << "" << -1 << "NetworkException: Bad certificate" << false << false;
        QTest::newRow("cancelled")
            << K::Cancelled << "whatever"
            << "" << -1 << "NetworkException: Request cancelled" << false << false;
        // The number for a refused connection depends on the system: 10061, 111 or 61. All three
        // are recognised wherever the test runs.
        QTest::newRow("refused on Windows")
            << K::ConnectionError << "refused"
            << "" << 10061 << "NetworkException: Connection failed: refused" << false << true;
        QTest::newRow("refused on Linux")
            << K::ConnectionError << "refused"
            << "" << 111 << "NetworkException: Connection failed: refused" << false << true;
        QTest::newRow("refused on macOS")
            << K::ConnectionError << "refused"
            << "" << 61 << "NetworkException: Connection failed: refused" << false << true;
        // A socket error is present but is not one of the refused codes, so the flag stays false.
        QTest::newRow("no route to host")
            << K::ConnectionError << "no route"
            << "" << 113 << "NetworkException: Connection failed: no route" << false << false;
        QTest::newRow("no socket error")
            << K::ConnectionError << "closed"
            << "" << -1 << "NetworkException: Connection failed: closed" << false << false;
        // The underlying cause is preferred to the message; the next row shows the message used
        // when the cause is empty.
        QTest::newRow("unknown with cause")
            << K::Unknown << "msg"
            << "cause" << -1 << "NetworkException: Network error: cause" << false << false;
        QTest::newRow("unknown without cause")
            << K::Unknown << "msg"
            << "" << -1 << "NetworkException: Network error: msg" << false << false;
    }
    void fromHttpFailure() {
        QFETCH(HttpFailure::Kind, kind);
        QFETCH(QString, message);
        QFETCH(QString, underlying);
        QFETCH(int, socketErrno);
        QFETCH(QString, text);
        QFETCH(bool, isTimeout);
        QFETCH(bool, isRefused);

        HttpFailure failure;
        failure.kind = kind;
        failure.message = message;
        failure.underlyingError = underlying;
        // socketErrno stays unset for -1, so those rows test a failure without a socket error and
        // not one with the value -1.
        if (socketErrno >= 0)
            failure.socketErrno = socketErrno;
        const std::exception_ptr error = ApiErrors::fromHttpFailure(failure);
        QCOMPARE(textOf(error), text);
        // textOf yields just a string, so the error is thrown again to check its concrete type and
        // flags.
        try {
            std::rethrow_exception(error);
        } catch (const NetworkException& e) {
            QCOMPARE(e.isTimeout(), isTimeout);
            QCOMPARE(e.isConnectionRefused(), isRefused);
            // what() must give the same text as toString, encoded as UTF-8.
            QCOMPARE(QString::fromUtf8(e.what()), text);
        } catch (...) {
            QFAIL("not a NetworkException");
        }
        // The user sees one of two messages: timeouts have their own, and every other kind in this
        // table, cancellation and a bad certificate included, is shown as a connection problem.
        QCOMPARE(ErrorMessages::of(error), isTimeout ? timedOut : noConnection);
    }

    void badResponse_data() {
        QTest::addColumn<bool>("hasResponse");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");

        QTest::newRow("401 AUTH_INVALID")
            << true << 401
            << QByteArray(
                   R"({"code":401,"msg":"Session ended","data":{"error_code":"AUTH_INVALID"}})")
            << "ServerException(401 AUTH_INVALID): Session ended" << sessionEnded;
        // Without JSON the HTTP status doubles as the code: 502 is in the 5xx range, so the user
        // is told that the server is unavailable.
        QTest::newRow("no envelope")
            << true << 502 << QByteArray() << "ServerException(502): Non-JSON response (HTTP 502)"
            << serverDown;
        // With no response the code is 0, which belongs to no status class and gets the general
        // message.
        QTest::newRow("no response")
            << false << 0 << QByteArray() << "ServerException(0): Non-JSON response (HTTP 0)"
            << unexpected;
        // A bare 404 without an error_code gets the general text, whereas the NOT_FOUND code has a
        // row in the table.
        QTest::newRow("404 plain") << true << 404 << QByteArray(R"({"code":404,"msg":"Not found"})")
                                   << "ServerException(404): Not found" << unexpected;
        // The error_code is looked up before the status class; the other order would show the
        // server-down text for 503.
        QTest::newRow("table code beats 5xx")
            << true << 503
            << QByteArray(R"({"code":503,"msg":"m","data":{"error_code":"SERVER_FULL"}})")
            << "ServerException(503 SERVER_FULL): m"
            << QStringLiteral("هذا السيرفر ممتلئ حالياً، اختر سيرفراً آخر");
        // Codes are compared exactly, so max_keys does not match MAX_KEYS and 400 falls through to
        // the general message.
        QTest::newRow("code differs in case")
            << true << 400
            << QByteArray(R"({"code":400,"msg":"m","data":{"error_code":"max_keys"}})")
            << "ServerException(400 max_keys): m" << unexpected;
        // The code inside the body wins over the HTTP status: 500 in the envelope makes this a
        // server error although the status was 400.
        QTest::newRow("envelope code decides")
            << true << 400 << QByteArray(R"({"code":500,"msg":"m"})") << "ServerException(500): m"
            << serverDown;
    }
    void badResponse() {
        QFETCH(bool, hasResponse);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, text);
        QFETCH(QString, shown);
        HttpFailure failure;
        failure.kind = HttpFailure::Kind::BadResponse;
        // Left unset for the "no response" row, which differs from a response with an empty body.
        if (hasResponse)
            failure.response = responseOf(status, body);
        const std::exception_ptr error = ApiErrors::fromHttpFailure(failure);
        QCOMPARE(textOf(error), text);
        QCOMPARE(ErrorMessages::of(error), shown);
    }

    void fromResponseCarriesFields() {
        const ServerException e = ApiErrors::fromResponse(responseOf(
            422,
            R"({"code":422,"msg":"x","data":{"error_code":"VALIDATION_ERROR","errors":{"username":"taken"}}})"));
        QCOMPARE(e.code(), 422);
        QCOMPARE(e.message(), QStringLiteral("x"));
        QCOMPARE(e.errorCode(), QStringLiteral("VALIDATION_ERROR"));
        // data.errors is carried over as a map from field name to text, so a form can place each
        // message beside its field.
        QCOMPARE(e.fieldErrors(), (FieldErrors{{"username", "taken"}}));
        // This overload takes the exception itself, with no exception_ptr around it.
        QCOMPARE(ErrorMessages::of(e), QStringLiteral("البيانات المرسلة غير صالحة"));

        const ServerException plain = ApiErrors::fromResponse(std::nullopt);
        // Without a response both values are absent, as opposed to present but empty.
        QVERIFY(!plain.errorCode());
        QVERIFY(!plain.fieldErrors());
    }

    void messagesForOtherFailures() {
        // A format error means that the server sent unusable data, so it has a text of its own.
        QCOMPARE(ErrorMessages::of(ptr(FormatException("access_token missing"))), badData);
        QCOMPARE(ErrorMessages::of(ptr(std::runtime_error("x"))), unexpected);
        // Something thrown that is not derived from std::exception must still produce a message.
        QCOMPARE(ErrorMessages::of(ptr(42)), unexpected);
        // A null pointer holds nothing to rethrow, so it has to be handled apart; it gives the
        // general text.
        QCOMPARE(ErrorMessages::of(std::exception_ptr()), unexpected);
        QCOMPARE(ErrorMessages::of(ptr(ApiException("plain"))), unexpected);
        // The table is consulted whatever the status is, even for 200.
        QCOMPARE(ErrorMessages::of(ptr(ServerException("m", 200, QStringLiteral("LOGIN_INVALID")))),
                 QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة"));
        QCOMPARE(ErrorMessages::of(ptr(ApiException("plain"))), unexpected);

        HttpFailure timeout;
        timeout.kind = HttpFailure::Kind::ReceiveTimeout;
        // A raw HttpFailureError that has not been through fromHttpFailure is still recognised as
        // a timeout.
        QCOMPARE(ErrorMessages::of(ptr(HttpFailureError(timeout))), timedOut);
        QCOMPARE(ApiException("m").toString(), QStringLiteral("ApiException: m"));
    }

    void table_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("shown");
        // Several codes share a text on purpose: four session codes lead to sessionEnded, and
        // seven rejections of the request itself lead to requestRefused. A new code in
        // ErrorMessages needs a row here to have its wording checked.
        const QList<std::pair<const char*, QString>> rows{
            {"LOGIN_INVALID", "اسم المستخدم أو كلمة المرور غير صحيحة"},
            {"ACCOUNT_INACTIVE", "هذا الحساب معطّل، تواصل مع الدعم"},
            {"USER_NOT_LINKED", "هذا الحساب غير مسجّل في بوت تيليجرام، سجّل عبر البوت أولاً"},
            {"VALIDATION_ERROR", "البيانات المرسلة غير صالحة"},
            {"CLIENT_NOT_CONFIGURED", "الخدمة غير متاحة حالياً، حاول لاحقاً"},
            {"AUTH_UNAVAILABLE", "خدمة تسجيل الدخول غير متاحة حالياً، حاول بعد قليل"},
            {"AUTH_MISSING", sessionEnded},
            {"AUTH_EXPIRED", sessionEnded},
            {"AUTH_INVALID", sessionEnded},
            {"REFRESH_INVALID", sessionEnded},
            {"SERVER_NOT_FOUND", "هذا السيرفر لم يعد متاحاً، اختر سيرفراً آخر"},
            {"SERVER_OFFLINE", "هذا السيرفر متوقف حالياً، اختر سيرفراً آخر"},
            {"SERVER_FULL", "هذا السيرفر ممتلئ حالياً، اختر سيرفراً آخر"},
            {"SERVER_NOT_ENTITLED", "هذا السيرفر متاح للاشتراك المدفوع فقط"},
            {"PROTOCOL_INVALID", "إعدادات السيرفر غير صالحة، تواصل مع الدعم"},
            {"PROTOCOL_NOT_SUPPORTED_BY_SERVER", "هذا السيرفر لا يدعم WireGuard، اختر سيرفراً آخر"},
            {"PROTOCOL_DOWN", "خدمة WireGuard متوقفة على هذا السيرفر حالياً، حاول لاحقاً"},
            {"MAX_KEYS", "وصلت للحد الأقصى من الأجهزة المرتبطة بحسابك، تواصل مع الدعم"},
            {"KEY_NOT_FOUND", "مفتاح الاتصال غير موجود، حاول مرة أخرى"},
            {"REVOKE_PENDING", "يجري إلغاء مفتاح قديم لهذا السيرفر، حاول بعد قليل"},
            {"PROVISION_FAILED", "تعذّر تجهيز الاتصال بهذا السيرفر، حاول لاحقاً"},
            {"ROTATE_FAILED", "تعذّر تجديد مفتاح الاتصال، حاول لاحقاً"},
            {"REVOKE_FAILED", "تعذّر إلغاء مفتاح الاتصال، حاول لاحقاً"},
            {"BAD_REQUEST", requestRefused},
            {"LENGTH_REQUIRED", requestRefused},
            {"HEADERS_TOO_LARGE", requestRefused},
            {"PAYLOAD_TOO_LARGE", requestRefused},
            {"HTTP_VERSION_NOT_SUPPORTED", requestRefused},
            {"NOT_FOUND", requestRefused},
            {"METHOD_NOT_ALLOWED", requestRefused},
            {"FORBIDDEN", "لا تملك صلاحية لهذا الطلب"},
            {"INTERNAL_ERROR", serverDown},
        };
        for (const auto& [code, shown] : rows)
            QTest::newRow(code) << QString::fromLatin1(code) << shown;
    }
    void table() {
        QFETCH(QString, code);
        QFETCH(QString, shown);
        QVERIFY(ErrorMessages::hasCode(code));
        QCOMPARE(ErrorMessages::forCode(code), shown);
        // A table code wins over the status class, even at 500.
        QCOMPARE(ErrorMessages::of(ptr(ServerException("m", 500, code))), shown);
    }

    // The registration form reads the message of a registration failure through its own table;
    // every other code needs its row.
    void everyBackendCodeHasAText_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("message");
        const auto failures = backendFailures();
        // The placeholder row makes the test run at least once. Its empty code then fails the
        // first check, so a wrong source directory cannot pass as a backend without failures.
        if (failures.isEmpty())
            QTest::newRow("nothing found") << QString() << QString();
        // The message is part of the row name because one code can occur with several messages.
        for (const auto& [code, message] : failures)
            QTest::newRow(qPrintable(code + QStringLiteral(": ") + message)) << code << message;
    }
    void everyBackendCodeHasAText() {
        QFETCH(QString, code);
        QFETCH(QString, message);
        // Must come first, as the placeholder row has no code to look up.
        QVERIFY2(!code.isEmpty(), "no error_code found in the backend's sources");
        // These failures are looked up by their message and not by their code, so they need an
        // entry in RegisterErrorMessages instead of a row in ErrorMessages.
        const bool registration = code.startsWith(QLatin1String("REGISTER_KEY_")) ||
                                  code == QLatin1String("TELEGRAM_ID_USED");
        if (registration)
            QVERIFY2(RegisterErrorMessages::tryTranslate(message), qPrintable(message));
        else
            QVERIFY(ErrorMessages::hasCode(code));
    }

    void notInTable_data() {
        QTest::addColumn<QString>("code");
        QTest::newRow("lower case") << "max_keys";
        QTest::newRow("mixed case") << "Auth_Expired";
        QTest::newRow("unknown") << "NOT_A_CODE";
        // Codes are not trimmed before the lookup.
        QTest::newRow("padded") << " MAX_KEYS";
        QTest::newRow("empty") << "";
    }
    void notInTable() {
        QFETCH(QString, code);
        QVERIFY(!ErrorMessages::hasCode(code));
        QVERIFY(!ErrorMessages::forCode(code));
        // 409 lies outside the 5xx range, so with no table entry the general text is all that
        // remains.
        QCOMPARE(ErrorMessages::of(ptr(ServerException("m", 409, code))), unexpected);
    }

    // The server code must end up as exactly one path segment, so characters with a meaning in a
    // URL are percent-encoded, while letters, digits, "-" and "." stay as they are.
    void keyFor_data() {
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("path");
        QTest::newRow("plain") << "de-fra-1"
                               << "/me/keys/de-fra-1/wireguard";
        QTest::newRow("dotted") << "nl.ams"
                                << "/me/keys/nl.ams/wireguard";
        // An unencoded slash would split the code into two segments and address another path.
        QTest::newRow("slash") << "a/b"
                               << "/me/keys/a%2Fb/wireguard";
        // Left as they are, "?" would start the query and "#" the fragment, and the /wireguard
        // ending would no longer belong to the path.
        QTest::newRow("query") << "a?b=c#d"
                               << "/me/keys/a%3Fb%3Dc%23d/wireguard";
        // The dots remain, but with the slashes encoded the whole text is one segment and cannot
        // lead out of /me/keys.
        QTest::newRow("climbing") << "../../oauth"
                                  << "/me/keys/..%2F..%2Foauth/wireguard";
        // The percent sign itself becomes %25; otherwise it would be read as the start of an
        // escape.
        QTest::newRow("percent and space") << "50% off"
                                           << "/me/keys/50%25%20off/wireguard";
        // Encoding works on the UTF-8 bytes: five Arabic letters of two bytes each give ten
        // escapes.
        QTest::newRow("non-ASCII") << "سيرفر"
                                   << "/me/keys/%D8%B3%D9%8A%D8%B1%D9%81%D8%B1/wireguard";
    }
    void keyFor() {
        QFETCH(QString, code);
        QFETCH(QString, path);
        QCOMPARE(ApiConstants::keyFor(code), path);
    }

    void keyForRefusesNonSegments() {
        // Encoding cannot help with these three. An empty code would leave "//" in the path, and
        // "." or ".." can be resolved away as a relative step, turning /me/keys/../wireguard into
        // /me/wireguard. They are therefore refused with an exception.
        for (const QString& code : {QString(), QStringLiteral("."), QStringLiteral("..")})
            QVERIFY_THROWS_EXCEPTION(FormatException, ApiConstants::keyFor(code));
    }
};

QTEST_GUILESS_MAIN(TestApiErrors)
#include "test_api_errors.moc"
