/*
 * Checks the form validators row by row with Qt Test: each slot ending in _data fills a table, and
 * the slot of the same name then runs once per row. A validator answers with an optional message;
 * verdict flattens it to a string so that one QCOMPARE covers both refusal and acceptance. Rules
 * that take one value share a table, which carries the function pointer itself as a column, while
 * confirmPassword and name need a second argument and so have tables of their own. Messages are
 * compared in full, so a change of wording in a validator must be made here too.
 */
#include "utils/text/validators.h"

#include <QTest>

namespace {

using Rule = std::optional<QString> (*)(const QString&);

// These messages are expected by more than one row or are too long for one, so they are held here;
// the others stand in their rows.
const QString usernameRange = QStringLiteral("يجب أن يكون اسم المستخدم بين 3 و 20 حرفاً");
const QString usernameStart = QStringLiteral("يجب أن يبدأ اسم المستخدم بحرف إنجليزي");
const QString usernameChars =
    QStringLiteral("يمكن أن يحتوي اسم المستخدم على أحرف إنجليزية، أرقام وشرطة سفلية (_) فقط");
const QString passwordLength = QStringLiteral("يجب أن تتكون كلمة المرور من 8 أحرف على الأقل");
const QString passwordDigit = QStringLiteral("يجب أن تحتوي كلمة المرور على رقم واحد على الأقل");
const QString passwordCapital =
    QStringLiteral("يجب أن تحتوي كلمة المرور على حرف كبير واحد على الأقل");
const QString phoneFormat = QStringLiteral("صيغة رقم الهاتف غير صحيحة");
const QString phoneShort = QStringLiteral("رقم الهاتف قصير جداً");

QString repeated(const QString& piece, int times) {
    return piece.repeated(times);
}

// "" stands for "valid" in the tables below.
QString verdict(const std::optional<QString>& result) {
    // A null QString compares equal to the empty one in a table, so an accepted value matches "".
    return result.value_or(QString());
}

} // namespace

// The rule column and QFETCH store the function pointer through QMetaType. The macro specialises a
// Qt template, so it has to stand at global scope, outside the unnamed namespace and ahead of the
// first use.
Q_DECLARE_METATYPE(Rule)

class TestValidators : public QObject {
    Q_OBJECT
private slots:
    // Values are streamed in the order of the addColumn calls: rule, value, expected. Many inputs
    // break one rule only, so that the message shows which check refused them; those that break
    // two pin down the order of the checks.
    void singleValueRules_data() {
        QTest::addColumn<Rule>("rule");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("expected");

        const Rule username = &Validators::username;
        // QString() is a null string; it must give the same message as one made of blanks.
        QTest::newRow("sign-in user name: absent") << username << QString() << "أدخل اسم المستخدم";
        QTest::newRow("sign-in user name: only spaces") << username << "   "
                                                        << "أدخل اسم المستخدم";
        // QChar::isSpace accepts U+00A0 but not U+FEFF, so a plain trimmed() would leave this
        // value non-empty and the row would fail.
        QTest::newRow("sign-in user name: only U+FEFF and NBSP")
            << username << QStringLiteral("\uFEFF\u00A0") << "أدخل اسم المستخدم";
        // Sign-in asks for presence alone: "a" passes here, though registration wants at least
        // three characters.
        QTest::newRow("sign-in user name: one character") << username << "a"
                                                          << "";

        const Rule password = &Validators::password;
        QTest::newRow("sign-in password: empty") << password << ""
                                                 << "أدخل كلمة المرور";
        // Spaces are a legal password, so this value must not be trimmed before the emptiness
        // check, unlike the user name above.
        QTest::newRow("sign-in password: only spaces") << password << "   "
                                                       << "";

        const Rule reg = &Validators::registerUsername;
        QTest::newRow("user name: spaces") << reg << "  "
                                           << "اسم المستخدم مطلوب";
        QTest::newRow("user name: 2 letters") << reg << "ab" << usernameRange;
        // Seven characters go in, but only the three left after trimming count, for the length as
        // well as for the allowed characters.
        QTest::newRow("user name: 3 letters in spaces") << reg << "  abc \t"
                                                        << "";
        // This row and the next fix the upper bound as inclusive: 20 passes, 21 does not.
        QTest::newRow("user name: 20 letters") << reg << repeated("a", 20) << "";
        QTest::newRow("user name: 21 letters") << reg << repeated("a", 21) << usernameRange;
        // Four allowed characters within the length range, so the first-letter check alone can
        // refuse it.
        QTest::newRow("user name: digit first") << reg << "1abc" << usernameStart;
        QTest::newRow("user name: underscore first") << reg << "_abc" << usernameStart;
        QTest::newRow("user name: hyphen") << reg << "ab-c" << usernameChars;
        QTest::newRow("user name: inner space") << reg << "ab c" << usernameChars;
        QTest::newRow("user name: accented letter") << reg << "abé" << usernameChars;
        // Breaks both the first-letter rule and the character rule; the expected message shows
        // that the first letter is checked earlier.
        QTest::newRow("user name: Arabic, 5 letters") << reg << "سلامة" << usernameStart;
        QTest::newRow("user name: letters, digits, underscore") << reg << "Ab_9"
                                                                << "";
        // The newline goes with the trimming, so it does not reach the character check.
        QTest::newRow("user name: trailing newline") << reg << "abc\n"
                                                     << "";
        // Three UTF-16 units beginning with a letter: length and start are in order, and the
        // unpaired surrogate must be refused as a character.
        QTest::newRow("user name: lone surrogate")
            << reg << QStringLiteral("ab") + QChar(0xDC00) << usernameChars;

        const Rule pw = &Validators::registerPassword;
        QTest::newRow("password: empty") << pw << ""
                                         << "كلمة المرور مطلوبة";
        // Seven and eight spaces show that blanks count towards the length. Eight spaces lack both
        // a digit and a capital, and the digit message is the one expected, so the order is
        // length, digit, capital.
        QTest::newRow("password: 7 spaces") << pw << repeated(" ", 7) << passwordLength;
        QTest::newRow("password: 8 spaces") << pw << repeated(" ", 8) << passwordDigit;
        QTest::newRow("password: small letters and digits") << pw << "abcd1234" << passwordCapital;
        QTest::newRow("password: 8 capitals") << pw << "ABCDEFGH" << passwordDigit;
        QTest::newRow("password: capital, 6 small, digit") << pw << "Abcdefg1"
                                                           << "";
        // Long enough and with a capital, but U+0661 is a digit outside ASCII and must not satisfy
        // the digit rule; the next row asks the same of É as a capital.
        QTest::newRow("password: Arabic-Indic digit") << pw << "Abcdefg١" << passwordDigit;
        QTest::newRow("password: non-ASCII capital") << pw << "ébcdefg1É" << passwordCapital;
        // The pair takes two units, so the length is 3 + 2 + 2 = 7. The same text has 9 bytes in
        // UTF-8, so a count of bytes would wrongly let it through.
        QTest::newRow("password: 7 units with a pair")
            << pw << QStringLiteral("Ab1\U0001F600xy") << passwordLength;
        // The first eight characters already meet every rule; text that is not valid UTF-16 must
        // not make the digit search fail.
        QTest::newRow("password: lone surrogate does not hide the digit")
            << pw << QStringLiteral("Abcdefg1") + QChar(0xD800) << "";

        const Rule phone = &Validators::phone;
        QTest::newRow("phone: only spaces") << phone << "   "
                                            << "رقم الهاتف مطلوب";
        QTest::newRow("phone: 4 digits") << phone << "1234" << phoneShort;
        QTest::newRow("phone: 6 digits") << phone << "123456"
                                         << "";
        // Separators do not count and do not harm: the digits 1 2 3 4 5 6 remain, which is as many
        // as the plain row above has.
        QTest::newRow("phone: written out") << phone << "+1 (23) 45-6"
                                            << "";
        // Seven digits would be long enough, so it is the format check that has to turn down
        // digits outside ASCII.
        QTest::newRow("phone: Arabic-Indic digits") << phone << "٠١٢٣٤٥٦" << phoneFormat;
        QTest::newRow("phone: a letter") << phone << "123456x" << phoneFormat;
        // Each character is allowed in a phone number, so the format passes and the count of
        // digits, zero, decides.
        QTest::newRow("phone: only + ( )") << phone << "+()" << phoneShort;
        QTest::newRow("phone: inner tab and NBSP")
            << phone << QStringLiteral("123\t456\u00A0789") << "";
        // QChar::isSpace answers the other way for this row and the next: it accepts U+0085 and
        // rejects U+FEFF. A validator built on it would fail both.
        QTest::newRow("phone: inner U+0085 is not white space here")
            << phone << QStringLiteral("123\u0085456") << phoneFormat;
        QTest::newRow("phone: inner U+FEFF is white space here")
            << phone << QStringLiteral("123\uFEFF456") << "";
    }
    void singleValueRules() {
        QFETCH(Rule, rule);
        QFETCH(QString, value);
        QFETCH(QString, expected);
        QCOMPARE(verdict(rule(value)), expected);
    }

    void confirmPassword_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("password");
        QTest::addColumn<QString>("expected");
        // The two values are equal, yet an empty confirmation is refused, so emptiness is checked
        // before equality.
        QTest::newRow("both empty") << ""
                                    << ""
                                    << "يرجى تأكيد كلمة المرور";
        // Passwords are compared as typed, without trimming or folding of case.
        QTest::newRow("trailing space") << "Abcdefg1 "
                                        << "Abcdefg1"
                                        << "كلمتا المرور غير متطابقتين";
        QTest::newRow("letter case") << "abcdefg1"
                                     << "Abcdefg1"
                                     << "كلمتا المرور غير متطابقتين";
        // Strength is left to registerPassword; here equality is enough.
        QTest::newRow("equal, weak") << "a"
                                     << "a"
                                     << "";
    }
    void confirmPassword() {
        QFETCH(QString, value);
        QFETCH(QString, password);
        QFETCH(QString, expected);
        QCOMPARE(verdict(Validators::confirmPassword(value, password)), expected);
    }

    void name_data() {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("expected");
        // The label is the field's name as shown to the user; the first two rows differ in it and
        // expect it inside the message.
        const QString first = QStringLiteral("الاسم");
        const QString last = QStringLiteral("الكنية");
        const QString startEnd =
            QStringLiteral("يجب أن يبدأ وينتهي الاسم بحرف، ويمكن أن يحتوي على أحرف، فراغات، "
                           "شرطات، فواصل عليا أو نقاط فقط");
        QTest::newRow("spaces") << "  " << first << "حقل الاسم مطلوب";
        QTest::newRow("spaces, last name") << " " << last << "حقل الكنية مطلوب";
        QTest::newRow("2 letters")
            << "Al" << first << "يجب أن يحتوي الاسم على ثلاثة أحرف على الأقل";
        QTest::newRow("3 Latin letters") << "Ali" << first << "";
        QTest::newRow("4 Arabic letters") << "محمد" << last << "";
        QTest::newRow("hyphenated") << "Jean-Luc" << first << "";
        QTest::newRow("apostrophe") << "O'Neil" << first << "";
        QTest::newRow("initial, full stop, space") << "J. R" << first << "";
        QTest::newRow("ends with a digit") << "Ali1" << first << startEnd;
        QTest::newRow("ends with a full stop") << "Ali." << first << startEnd;
        QTest::newRow("begins with a hyphen") << "-Ali" << first << startEnd;
        // A line feed counts as white space between letters, U+0085 in the next row does not.
        QTest::newRow("inner line feed") << "Ali\nBaba" << first << "";
        QTest::newRow("inner U+0085") << QStringLiteral("Ali\u0085Baba") << first << startEnd;
        // Three letters in four units. A check that went unit by unit would meet a surrogate
        // instead of a letter at the end and refuse the name.
        QTest::newRow("letter outside the BMP") << QStringLiteral("Al\U00010400") << first << "";
        QTest::newRow("50 letters") << repeated("a", 50) << first << "";
        QTest::newRow("51 letters")
            << repeated("a", 51) << first << "لا يمكن أن يتجاوز الاسم خمسين حرفاً";
        // Fifty letters but 49 + 2 = 51 units, and it is refused: the upper limit counts UTF-16
        // units, not letters.
        QTest::newRow("49 letters and one outside the BMP")
            << repeated("a", 49) + QStringLiteral("\U00010400") << first
            << "لا يمكن أن يتجاوز الاسم خمسين حرفاً";
    }
    void name() {
        QFETCH(QString, value);
        QFETCH(QString, label);
        QFETCH(QString, expected);
        QCOMPARE(verdict(Validators::name(value, label)), expected);
    }
};

// The guiless main creates a QCoreApplication, so the tests run without a display. The moc file is
// included below because the Q_OBJECT class lives in a .cpp file.
QTEST_GUILESS_MAIN(TestValidators)
#include "test_validators.moc"
