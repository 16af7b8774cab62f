#include "view_harness.h"

#include <QTest>

// The sign-in form: checks as the user types, nothing sent while invalid or busy, every control
// inert during a login, failures as red notices, and its links.
class TestLoginScreen : public QObject {
    Q_OBJECT
private slots:
    void init() {
        _ui = std::make_unique<ViewHarness>();
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_VERIFY(_ui->find("welcomeLoginButton"));
        _ui->click("welcomeLoginButton");
        QTRY_VERIFY(_ui->showsOnTop("loginScreen"));
        _ui->settle();
    }
    void cleanup() { _ui.reset(); }

    QString errorOf(const QString& field) {
        QQuickItem* error = _ui->find(field + "Error");
        return error ? error->property("text").toString() : QString();
    }

    // "done" in the password field with an empty user name: the user-name message, no call.
    void doneWithEmptyUsernameSendsNothing() {
        _ui->typeInto("passwordField", "pw");
        _ui->pressReturnIn("passwordField");
        QTRY_COMPARE(errorOf("usernameField"), QStringLiteral("أدخل اسم المستخدم"));
        QCOMPARE(errorOf("passwordField"), QString());
        _ui->settle(100);
        QVERIFY(_ui->loginsSent().isEmpty());
    }

    // An on-screen keyboard labels the return key of the user name "next" and of the password
    // "done", as each field's return key behaves.
    void returnKeysAreLabelled() {
        for (const auto& [field, type] : {std::pair{"usernameFieldInput", Qt::EnterKeyNext},
                                          std::pair{"passwordFieldInput", Qt::EnterKeyDone}}) {
            QQuickItem* input = _ui->find(QString::fromLatin1(field));
            QVERIFY(input);
            QCOMPARE(input->inputMethodQuery(Qt::ImEnterKeyType).toInt(), int(type));
        }
    }

    // A field is checked as soon as the user has changed it, before any submit.
    void validatesOnInteraction() {
        QCOMPARE(errorOf("usernameField"), QString());
        _ui->typeInto("usernameField", "a");
        QCOMPARE(errorOf("usernameField"), QString());
        QTest::keyClick(_ui->window(), Qt::Key_Backspace);
        QTRY_COMPARE(errorOf("usernameField"), QStringLiteral("أدخل اسم المستخدم"));
        QCOMPARE(errorOf("passwordField"), QString());
        _ui->click("loginSubmitButton");
        QTRY_COMPARE(errorOf("passwordField"), QStringLiteral("أدخل كلمة المرور"));
        _ui->settle(100);
        QVERIFY(_ui->loginsSent().isEmpty());
    }

    // Texts are sent as typed; spaces around the user name are the login's to trim.
    void submitsTheTextsAsTyped() {
        _ui->typeInto("usernameField", " ali ");
        _ui->typeInto("passwordField", " p w ");
        _ui->pressReturnIn("passwordField");
        QTRY_COMPARE(_ui->loginsSent(), QStringList({"ali: p w "}));
    }

    // While a login runs: fields, the visibility toggle and both links do nothing, the button
    // spins, and a second submit sends nothing.
    void busyDisablesEverything() {
        _ui->typeInto("usernameField", "ali");
        _ui->typeInto("passwordField", "secret");
        _ui->click("loginSubmitButton");
        QTRY_COMPARE(_ui->loginsSent().size(), 1);
        for (const char* name : {"usernameField", "passwordField", "passwordVisibilityButton",
                                 "forgotPasswordButton", "signUpButton"})
            QTRY_VERIFY2(!_ui->find(name)->isEnabled(), name);
        QTRY_VERIFY(_ui->find("primaryButtonSpinner"));
        QTRY_VERIFY(!_ui->find("primaryButtonLabel"));

        _ui->click("loginSubmitButton");
        _ui->pressReturnIn("passwordField");
        _ui->click("forgotPasswordButton");
        _ui->click("signUpButton");
        _ui->settle(300);
        QCOMPARE(_ui->loginsSent().size(), 1);
        QVERIFY(_ui->links().opened.isEmpty());
        QVERIFY(_ui->showsOnTop("loginScreen"));
        QCOMPARE(_ui->find("passwordFieldInput")->property("echoMode").toInt(), 2 /* Password */);
    }

    // A failure shows its message in red and gives the form back with its contents.
    void failureShowsRedNoticeAndKeepsFields() {
        _ui->typeInto("usernameField", "ali");
        _ui->typeInto("passwordField", "wrong");
        _ui->click("loginSubmitButton");
        QTRY_COMPARE(_ui->loginsSent().size(), 1);
        _ui->publish(_ui->login(), LoginFailure{"اسم المستخدم أو كلمة المرور غير صحيحة"});
        QTRY_VERIFY(_ui->notices().shown());
        QVERIFY(_ui->notices().failure());
        QCOMPARE(_ui->notices().text(), QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة"));
        QVERIFY(_ui->find("usernameField")->isEnabled());
        QCOMPARE(_ui->find("usernameFieldInput")->property("text").toString(),
                 QStringLiteral("ali"));
        QCOMPARE(_ui->find("passwordFieldInput")->property("text").toString(),
                 QStringLiteral("wrong"));
        // A later submit is accepted again.
        _ui->click("loginSubmitButton");
        QTRY_COMPARE(_ui->loginsSent().size(), 2);
    }

    void visibilityToggle() {
        QQuickItem* input = _ui->find("passwordFieldInput");
        QQuickItem* toggle = _ui->find("passwordVisibilityButton");
        QCOMPARE(toggle->property("text").toString(), QStringLiteral("إظهار كلمة المرور"));
        QCOMPARE(input->property("echoMode").toInt(), 2);
        _ui->click(toggle);
        QTRY_COMPARE(input->property("echoMode").toInt(), 0);
        QCOMPARE(toggle->property("text").toString(), QStringLiteral("إخفاء كلمة المرور"));
    }

    // The reset page of the account site in the browser; without a handler, the red notice.
    void forgotPassword_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("opened") << true;
        QTest::newRow("no handler") << false;
    }
    void forgotPassword() {
        QFETCH(bool, accept);
        _ui->links().acceptAll(accept);
        _ui->click("forgotPasswordButton");
        QCOMPARE(_ui->links().opened.size(), 1);
        const QUrl url = _ui->links().opened.first();
        QCOMPARE(url.path(), QStringLiteral("/ar"));
        QCOMPARE(url.fragment(), QStringLiteral("forgot"));
        QCOMPARE(_ui->notices().shown(), !accept);
        if (!accept)
            QCOMPARE(_ui->notices().text(), QStringLiteral("تعذّر فتح الرابط"));
    }

    // "إنشاء حساب" replaces the login screen, so going back leads to the welcome screen.
    void signUpReplacesLogin() {
        _ui->click("signUpButton");
        QTRY_VERIFY(_ui->showsOnTop("registerIntroScreen"));
        QCOMPARE(_ui->depth(), 2);
        _ui->settle();
        _ui->click("backButton");
        QTRY_COMPARE(_ui->depth(), 1);
        QVERIFY(_ui->showsOnTop("welcomeScreen"));
    }

    void backReturnsToWelcome() {
        QPointer<LoginCubit> login = _ui->login();
        _ui->click("backButton");
        QTRY_COMPARE(_ui->depth(), 1);
        QVERIFY(_ui->showsOnTop("welcomeScreen"));
        QTRY_VERIFY(!login || login->isClosed());
    }

private:
    std::unique_ptr<ViewHarness> _ui;
};

QTEST_MAIN(TestLoginScreen)
#include "test_login_screen.moc"
