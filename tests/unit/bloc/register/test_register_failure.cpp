/*
 * Checks how a failed registration is turned into what the user reads. Each table row describes
 * one server failure by status, error code, field errors and server text, together with the
 * general message and per-field texts expected back. The test body builds a ServerException from
 * the row, hands it to RegisterCubit::failureFrom and compares both halves of the result. Read
 * together, the rows fix an order of precedence: a 5xx status first, then field errors, then a
 * known error code, then a lookup of the server's text.
 */
#include "bloc/register/register_cubit.h"
#include "utils/errors/api_exception.h"

#include <QTest>

using FieldTexts = QMap<QString, QString>;
// QTest columns travel as QVariant, so the optional has to be known as a metatype before addColumn
// and QFETCH can use it.
Q_DECLARE_METATYPE(std::optional<FieldErrors>)

namespace {
const QString serverError = QStringLiteral("حدث خطأ في الخادم، يرجى المحاولة لاحقاً");
const QString unexpected = QStringLiteral("حدث خطأ غير متوقع، حاول مرة أخرى");
// Keeps an absent message apart from a present but empty one: the row with an empty field text
// expects "", and would pass wrongly if both were written as "".
const QString none = QStringLiteral("<none>"); // stands for "no message" in the table

// Field errors as the backend's body lists them; none without arguments.
std::optional<FieldErrors> sent() {
    return std::nullopt;
}
// Takes a list of pairs rather than a map so that the order written in a row is the order
// failureFrom receives.
std::optional<FieldErrors> sent(std::initializer_list<QPair<QString, QString>> fields) {
    return FieldErrors(fields);
}
} // namespace

class TestRegisterFailure : public QObject {
    Q_OBJECT
private slots:
    void failureFrom_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("errorCode");                   // "" = none
        QTest::addColumn<std::optional<FieldErrors>>("received"); // in the body's order
        QTest::addColumn<QString>("serverMessage");
        QTest::addColumn<QString>("message");
        QTest::addColumn<FieldTexts>("fieldErrors");

        // The field error is dropped too: the expected map is empty although username is a field
        // that other rows do report.
        QTest::newRow("5xx wins over field errors")
            << 500 << "VALIDATION_ERROR" << sent({{"username", "username is already registered"}})
            << "x" << serverError << FieldTexts{};
        QTest::newRow("503 with a known code still the server text")
            << 503 << "AUTH_UNAVAILABLE" << sent() << "x" << serverError << FieldTexts{};
        // The text is filed under phone_number, not under the name that was sent. Neither the
        // known code nor "x" becomes a message once a field error has been placed.
        QTest::newRow("phone alias, fields only: no message")
            << 422 << "VALIDATION_ERROR" << sent({{"phone", "Phone number is already registered"}})
            << "x" << none << FieldTexts{{"phone_number", "رقم الهاتف مسجل مسبقاً"}};
        QTest::newRow("field required, case and spaces")
            << 422 << "" << sent({{"password", "  Field Required "}}) << "" << none
            << FieldTexts{{"password", "هذا الحقل مطلوب"}};
        // Only the whole text counts as "field required". This one merely begins with it, so the
        // answer is the length rule and not the "required" text of the row above.
        QTest::newRow("field required inside a sentence is looked up in the table")
            << 422 << ""
            << sent({{"password", "Field required: string should have at "
                                  "least 8 characters"}})
            << "" << none
            << FieldTexts{{"password", "يجب أن تتكون كلمة المرور من 8 أحرف على الأقل"}};
        QTest::newRow("untranslatable field text kept as sent")
            << 422 << "" << sent({{"username", "Looks odd"}}) << "" << none
            << FieldTexts{{"username", "Looks odd"}};
        QTest::newRow("unknown field becomes the message")
            << 400 << "" << sent({{"telegram_id", "Telegram ID is already used"}}) << ""
            << "حساب تيليغرام هذا مرتبط بمستخدم آخر" << FieldTexts{};
        // z_detail sorts after a_detail, so passing the errors through a sorted map would pick the
        // second text and fail this row.
        QTest::newRow("two unknown fields: the first one's text")
            << 400 << ""
            << sent({{"z_detail", "registration invalid"}, {"a_detail", "invalid user data"}}) << ""
            << "رمز التسجيل غير صالح" << FieldTexts{};
        QTest::newRow("unknown field beside a known one: both kept")
            << 400 << ""
            << sent({{"detail", "Something else"}, {"last_name", "last name must be between 3"}})
            << ""
            << "Something else"
            << FieldTexts{{"last_name", "يجب أن يكون اسم العائلة بين 3 و 50 حرفاً"}};
        // The server message has a translation of its own, yet it is not used as a fallback: an
        // unknown field settles the message even when its text is empty.
        QTest::newRow("unknown field with empty text: empty message")
            << 400 << "" << sent({{"detail", ""}}) << "registration invalid"
            << "" << FieldTexts{};
        // The same server text without a known code gives a different message, as the next row
        // shows, so this result can only come from the code.
        QTest::newRow("known error code beats the table")
            << 400 << "VALIDATION_ERROR" << sent() << "registration key not found or expired"
            << "البيانات المرسلة غير صالحة" << FieldTexts{};
        QTest::newRow("unknown error code: the table")
            << 400 << "REGISTER_KEY_GONE" << sent() << "Registration key not found or expired"
            << "رمز التسجيل غير موجود أو منتهي الصلاحية" << FieldTexts{};
        // Codes are compared exactly, while server texts are matched in any letter case, as the
        // next row shows.
        QTest::newRow("code differing in letter case is unknown")
            << 400 << "validation_error" << sent() << "invalid user data"
            << "البيانات المدخلة غير صحيحة، يرجى التحقق منها" << FieldTexts{};
        QTest::newRow("no code, any letter case")
            << 404 << "" << sent() << "REGISTRATION KEY NOT FOUND OR EXPIRED"
            << "رمز التسجيل غير موجود أو منتهي الصلاحية" << FieldTexts{};
        // The status is 400, so the general server error comes from matching the text here and not
        // from the 5xx rule.
        QTest::newRow("no code, row 26 before row 27")
            << 400 << "" << sent() << "failed to register user: invalid response" << serverError
            << FieldTexts{};
        QTest::newRow("no code, empty message")
            << 400 << "" << sent() << "" << unexpected << FieldTexts{};
        QTest::newRow("no code, no row matches")
            << 400 << "" << sent() << "nope" << unexpected << FieldTexts{};
    }
    void failureFrom() {
        QFETCH(int, code);
        QFETCH(QString, errorCode);
        QFETCH(std::optional<FieldErrors>, received);
        QFETCH(QString, serverMessage);
        QFETCH(QString, message);
        QFETCH(FieldTexts, fieldErrors);

        // An empty cell stands for a missing code and is passed as nullopt, so no row can test a
        // code that is present but empty.
        const ServerException failure(
            serverMessage, code,
            errorCode.isEmpty() ? std::nullopt : std::optional<QString>(errorCode), received);
        const RegisterFailure result = RegisterCubit::failureFrom(failure);
        // value_or maps a missing message to the marker used in the table, so one QString column
        // covers both cases.
        QCOMPARE(result.message.value_or(none), message);
        QCOMPARE(result.fieldErrors, fieldErrors);
    }
};

QTEST_GUILESS_MAIN(TestRegisterFailure)
#include "test_register_failure.moc"
