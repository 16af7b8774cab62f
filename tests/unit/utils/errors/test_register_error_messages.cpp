#include "utils/errors/register_error_messages.h"

#include <QTest>

class TestRegisterErrorMessages : public QObject {
    Q_OBJECT
private slots:
    void tryTranslate_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("expected"); // "" = nothing

        QTest::newRow("field required, exact") << "field required"
                                               << "هذا الحقل مطلوب";
        QTest::newRow("field required, case and spaces") << "  Field Required \n"
                                                         << "هذا الحقل مطلوب";
        QTest::newRow("field required inside a sentence") << "this field required here"
                                                          << "";
        QTest::newRow("password length, pydantic wording")
            << "String should have at least 8 characters"
            << "يجب أن تتكون كلمة المرور من 8 أحرف على الأقل";
        QTest::newRow("row 12 before row 18")
            << "First name can only contain letters, spaces, hyphens and apostrophes"
            << "يمكن أن يحتوي الاسم الأول على أحرف ومسافات والرموز التالية: - ' . فقط";
        QTest::newRow("row 14 before row 18")
            << "last name can only contain letters, spaces, hyphens"
            << "يمكن أن يحتوي اسم العائلة على أحرف ومسافات والرموز التالية: - ' . فقط";
        QTest::newRow("row 18 alone") << "Name can only contain letters, spaces, hyphens"
                                      << "يمكن أن يحتوي الاسم على أحرف ومسافات وشرطات فقط";
        QTest::newRow("row 26 before row 27")
            << "Failed to register user: invalid response from bot"
            << "حدث خطأ في الخادم، يرجى المحاولة لاحقاً";
        QTest::newRow("row 27") << "failed to register user"
                                << "فشل التسجيل، يرجى المحاولة مرة أخرى";
        QTest::newRow("registration key, any case") << "REGISTRATION KEY NOT FOUND OR EXPIRED"
                                                    << "رمز التسجيل غير موجود أو منتهي الصلاحية";
        QTest::newRow("phone already used") << "Phone number is already in use"
                                            << "رقم الهاتف مسجل مسبقاً";
        QTest::newRow("telegram id with hyphen") << "telegram-id is already used"
                                                 << "حساب تيليغرام هذا مرتبط بمستخدم آخر";
        QTest::newRow("username characters (backend wording)")
            << "Username can only contain letters"
            << "يجب أن يحتوي اسم المستخدم على أحرف إنجليزية وأرقام وشرطة سفلية (_) فقط";
        QTest::newRow("empty") << ""
                               << "";
        QTest::newRow("blank") << " \t"
                               << "";
        QTest::newRow("unknown") << "something else went wrong"
                                 << "";
    }
    void tryTranslate() {
        QFETCH(QString, message);
        QFETCH(QString, expected);
        QCOMPARE(RegisterErrorMessages::tryTranslate(message).value_or(QString()), expected);
    }

    // Every row decides for a message made of its own fragment: an earlier row never shadows
    // a later one completely, whatever the letter case.
    void everyRowIsReachable() {
        const auto& table = RegisterErrorMessages::table();
        QCOMPARE(table.size(), 30);
        for (const auto& [fragment, arabic] : table) {
            QCOMPARE(fragment, fragment.toLower());
            QCOMPARE(RegisterErrorMessages::tryTranslate("Error: " + fragment.toUpper() + "!"),
                     std::optional<QString>(arabic));
        }
    }
};

QTEST_GUILESS_MAIN(TestRegisterErrorMessages)
#include "test_register_error_messages.moc"
