/*
 * Walks a signed-out user through registration in a ViewHarness, with the test playing the server:
 * it waits for a request to be counted, then publishes the answer into the link or registration
 * holder. The introduction cases start from the welcome screen through openIntro, while the form
 * cases push the form directly with the names a link would carry. What happened is read from item
 * properties, notices, opened links and the depth of the screen stack, where 1 is the bottom
 * screen alone. Submissions go through the screen's own submit, and refuse sends a server's
 * refusal back.
 */
#include "view_harness.h"

#include "bloc/register/register_state.h"

#include <QTest>

// The registration introduction and the account form over the real link and registration
// holders: the Telegram hand-off, the field rules and server texts, the dialogs, the way out.
class TestRegisterScreens : public QObject {
    Q_OBJECT
private slots:
    // Each case starts signed out with the welcome screen at the bottom of the stack, which the
    // depth checks count as 1.
    void init() {
        _ui = std::make_unique<ViewHarness>();
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_VERIFY(_ui->find("welcomeScreen"));
        _ui->settle(200);
    }
    void cleanup() { _ui.reset(); }

    // ---- introduction ----

    void telegramHandOff_data() {
        QTest::addColumn<bool>("opens");
        QTest::newRow("opened") << true;
        QTest::newRow("not installed") << false;
    }
    // Follows one hand-off through its stages: a request goes out, the page is busy, the link
    // arrives and is opened, and the page is free again.
    void telegramHandOff() {
        QFETCH(bool, opens);
        openIntro();
        // Set before the link arrives, since the page tries to open it as soon as the ready state
        // is published.
        _ui->links().acceptAll(opens);
        _ui->click("telegramButton");
        QTRY_COMPARE(_ui->botLinkRequests(), 1);
        QTRY_VERIFY(_ui->find("primaryButtonSpinner"));
        QTRY_VERIFY(!_ui->find("introLoginButton")->isEnabled());
        _ui->click("telegramButton");
        _ui->settle(100);
        // The second click fell while the first request was still unanswered, so the count must
        // not move.
        QCOMPARE(_ui->botLinkRequests(), 1);

        _ui->publish(_ui->registerLink(),
                     RegisterLinkReady{QStringLiteral("https://t.me/zelmora_bot?start=abc")});
        // Handled and reset.
        QTRY_VERIFY(std::holds_alternative<RegisterLinkInitial>(_ui->registerLink()->state()));
        // value(0) gives an empty URL when nothing was opened, so the comparison fails instead of
        // reading past the list. The link is expected in both data rows, as a refused attempt is
        // recorded too.
        QCOMPARE(_ui->links().opened.value(0), QUrl("https://t.me/zelmora_bot?start=abc"));
        QCOMPARE(_ui->notices().shown(), !opens);
        if (!opens)
            QCOMPARE(_ui->notices().text(),
                     QStringLiteral("تعذّر فتح تطبيق تيليجرام، تأكد من تثبيته"));
        // Usable again at once.
        QVERIFY(_ui->find("introLoginButton")->isEnabled());
        // A new request proves that the button really works again, beyond just looking enabled.
        _ui->click("telegramButton");
        QTRY_COMPARE(_ui->botLinkRequests(), 2);
    }

    void linkFailureShowsItsMessage() {
        openIntro();
        _ui->click("telegramButton");
        QTRY_COMPARE(_ui->botLinkRequests(), 1);
        _ui->publish(_ui->registerLink(),
                     RegisterLinkFailure{"تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت"});
        QTRY_VERIFY(_ui->notices().shown());
        QVERIFY(_ui->notices().failure());
        QCOMPARE(_ui->notices().text(),
                 QStringLiteral("تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت"));
        // Checked once, without retrying: by the time the notice is up, the holder must already be
        // back at its initial state.
        QVERIFY(std::holds_alternative<RegisterLinkInitial>(_ui->registerLink()->state()));
    }

    // A failure's notice never covers the button that was pressed, on the smallest window too:
    // the page moves it up above the notice.
    void noticeLeavesTheButtonInView_data() {
        QTest::addColumn<int>("windowHeight");
        QTest::newRow("smallest window") << 680;
        QTest::newRow("700 px") << 700;
        QTest::newRow("start size") << 800;
    }
    // Compares where the button and the notice end up on windows of different heights, after all
    // movement is over.
    void noticeLeavesTheButtonInView() {
        QFETCH(int, windowHeight);
        _ui->window()->resize(420, windowHeight);
        // The window system may apply a resize later, so the page is opened only once the height
        // is real.
        QTRY_COMPARE(_ui->window()->height(), windowHeight);
        openIntro();
        _ui->click("telegramButton");
        QTRY_COMPARE(_ui->botLinkRequests(), 1);
        _ui->publish(_ui->registerLink(),
                     RegisterLinkFailure{"تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت"});
        QTRY_VERIFY(_ui->notices().shown());
        // Gives the notice and the page time to finish moving; measured earlier, the areas would
        // be those of a moment in between.
        _ui->settle(600);
        QQuickItem* button = _ui->find("telegramButton");
        QQuickItem* notice = _ui->find("notice");
        QVERIFY(button && notice);
        // Both areas are mapped to scene coordinates, as the two items have different parents and
        // their own positions cannot be compared.
        const QRectF buttonArea = button->mapRectToScene(button->boundingRect());
        const QRectF noticeArea = notice->mapRectToScene(notice->boundingRect());
        // For instance, a button at 560..612 passes with a notice from 620 and fails with one from
        // 600. The top must not be negative, or the page could pass by pushing the button out of
        // the window.
        QVERIFY2(buttonArea.bottom() <= noticeArea.top() && buttonArea.top() >= 0,
                 qPrintable(QStringLiteral("button %1..%2, notice from %3")
                                .arg(buttonArea.top())
                                .arg(buttonArea.bottom())
                                .arg(noticeArea.top())));
    }

    // "تسجيل الدخول" replaces the introduction, so back leads to the welcome screen.
    void introLeadsToSignIn() {
        openIntro();
        _ui->click("introLoginButton");
        QTRY_VERIFY(_ui->showsOnTop("loginScreen"));
        // Welcome and sign-in make 2; a depth of 3 would mean the introduction was still
        // underneath.
        QCOMPARE(_ui->depth(), 2);
    }

    // ---- account form ----

    void namesArePrefilledFromTheLink_data() {
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("names") << "أحمد"
                               << "الخطيب";
        QTest::newRow("no names") << ""
                                  << "";
    }
    // Opening the form must not complain about empty names; submitting it must. The two data rows
    // cover both sides.
    void namesArePrefilledFromTheLink() {
        QFETCH(QString, first);
        QFETCH(QString, last);
        openForm(first, last);
        QCOMPARE(inputText("firstNameField"), first);
        QCOMPARE(inputText("lastNameField"), last);
        QCOMPARE(errorOf("firstNameField"), QString());
        submitButton();
        // The error is empty exactly when a name was given: for "" both sides are false, for a
        // real name both are true.
        QCOMPARE(errorOf("firstNameField").isEmpty(), !first.isEmpty());
        QCOMPARE(errorOf("lastNameField").isEmpty(), !last.isEmpty());
    }

    // A touched field is checked as it changes; untouched ones stay quiet.
    void rulesFollowTyping() {
        openForm("أحمد", "الخطيب");
        // Two characters, one below the minimum of 3 that the message names.
        _ui->typeInto("usernameField", "ab");
        QTRY_COMPARE(errorOf("usernameField"),
                     QStringLiteral("يجب أن يكون اسم المستخدم بين 3 و 20 حرفاً"));
        QCOMPARE(errorOf("phoneField"), QString());
        QCOMPARE(errorOf("passwordField"), QString());
    }

    // Once both password fields have text the whole form is checked, on every keystroke.
    void bothPasswordsValidateTheWholeForm() {
        openForm("أحمد", "الخطيب");
        _ui->typeInto("passwordField", "Secret123");
        QCOMPARE(errorOf("phoneField"), QString());
        // The first character in the second password field is what brings the untouched phone and
        // user name fields into the check.
        _ui->typeInto("confirmField", "S");
        QTRY_VERIFY(!errorOf("confirmField").isEmpty());
        QVERIFY(!errorOf("phoneField").isEmpty());
        QVERIFY(!errorOf("usernameField").isEmpty());
        // Typing appends to what is there: "S" and "ecret123" make "Secret123", which now equals
        // the password.
        _ui->typeInto("confirmField", "ecret123");
        QTRY_COMPARE(errorOf("confirmField"), QString());
    }

    void eyeButtonsShowOnlyWithText() {
        openForm("أحمد", "الخطيب");
        QVERIFY(!_ui->find("confirmVisibilityButton"));
        QVERIFY(!_ui->find("passwordVisibilityButton"));
        _ui->typeInto("confirmField", "x");
        QTRY_VERIFY(_ui->find("confirmVisibilityButton"));
        QVERIFY(!_ui->find("passwordVisibilityButton"));
        _ui->click("confirmVisibilityButton");
        // Echo mode 0 shows the text and 2 masks it. The password field stays at 2, as each eye
        // button acts on its own field.
        QTRY_COMPARE(_ui->find("confirmFieldInput")->property("echoMode").toInt(), 0);
        QCOMPARE(_ui->find("passwordFieldInput")->property("echoMode").toInt(), 2);
    }

    void submitsTheTextsWithTheKey() {
        fillValidForm();
        submitButton();
        // The confirmation is not sent, and KEY-1 is not typed by the case but belongs to the form
        // as the harness opens it.
        QTRY_COMPARE(_ui->registrationsSent(),
                     QStringList{"register|أحمد|الخطيب|Secret123|0912345678|KEY-1|ahmad_k"});
        _ui->settle(300);
        // The visibility button can be looked up here because the password field has text; with an
        // empty field it would not exist.
        for (const char* name : {"firstNameField", "lastNameField", "usernameField", "phoneField",
                                 "passwordField", "confirmField", "passwordVisibilityButton"})
            QVERIFY2(!_ui->find(name)->isEnabled(), name);
        // This calls the screen's submit past the disabled button, so the screen itself has to
        // refuse a second submission.
        submitButton();
        _ui->settle(100);
        QCOMPARE(_ui->registrationsSent().size(), 1);
    }

    // A server text stays under its field although the rule passes; editing that field drops
    // it, the others keep theirs; submitting again without editing sends nothing.
    void serverTextsStayUntilEdited() {
        fillValidForm();
        submitButton();
        // The empty message becomes no message at all, which is why no dialog is expected below.
        refuse({{"phone_number", "رقم الموبايل مستخدم مسبقاً"}, {"username", "اسم المستخدم محجوز"}},
               "");
        QTRY_COMPARE(errorOf("phoneField"), QStringLiteral("رقم الموبايل مستخدم مسبقاً"));
        QCOMPARE(errorOf("usernameField"), QStringLiteral("اسم المستخدم محجوز"));
        QVERIFY(!_ui->find("registerErrorDialogCard"));

        submitButton();
        _ui->settle(200);
        // Still the first submission: the fields pass their own rules, so it is the server's texts
        // that hold the second one back.
        QCOMPARE(_ui->registrationsSent().size(), 1);

        // Adding a digit and deleting it leaves the same number, so the text must go because of
        // the edit, not because the value differs.
        _ui->typeInto("phoneField", "9");
        QTest::keyClick(_ui->window(), Qt::Key_Backspace);
        QTRY_COMPARE(errorOf("phoneField"), QString());
        QCOMPARE(errorOf("usernameField"), QStringLiteral("اسم المستخدم محجوز"));
    }

    void generalRefusalShowsTheDialog() {
        fillValidForm();
        submitButton();
        // Carries both a field text and a general message; the dialog must not displace the text
        // under the field.
        refuse({{"username", "اسم المستخدم محجوز"}}, "رابط التسجيل منتهي الصلاحية");
        QTRY_VERIFY(_ui->find("registerErrorDialogCard"));
        // The body is looked up inside this card, so a dialogBody elsewhere cannot be taken for
        // it.
        QCOMPARE(_ui->find("registerErrorDialogCard")
                     ->findChild<QQuickItem*>("dialogBody")
                     ->property("text")
                     .toString(),
                 QStringLiteral("رابط التسجيل منتهي الصلاحية"));
        QCOMPARE(errorOf("usernameField"), QStringLiteral("اسم المستخدم محجوز"));
        // A tap outside closes it.
        QTest::mouseClick(_ui->window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
        QTRY_VERIFY(!_ui->find("registerErrorDialogCard"));
    }

    // The success dialog ignores taps outside and the back action; "موافق" leads to sign-in
    // unless the user is already signed in.
    void successLeadsToSignIn_data() {
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("signed out") << false;
        QTest::newRow("already signed in") << true;
    }
    // Signing in first puts the home screen under the form, and that decides where the dialog's
    // button leads.
    void successLeadsToSignIn() {
        QFETCH(bool, signedIn);
        if (signedIn) {
            _ui->publish(_ui->auth(), AuthAuthenticated{});
            QTRY_VERIFY(_ui->find("homeScreen"));
        }
        fillValidForm();
        submitButton();
        _ui->publish(_ui->registration(), RegisterSuccess{});
        QTRY_VERIFY(_ui->find("registerSuccessDialogCard"));
        QTest::mouseClick(_ui->window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 60));
        QTest::keyClick(_ui->window(), Qt::Key_Escape);
        QTest::keyClick(_ui->window(), Qt::Key_Back);
        // Time for a wrongly accepted tap or key to close the dialog before it is looked up again.
        _ui->settle(200);
        QVERIFY(_ui->find("registerSuccessDialogCard"));
        QVERIFY(_ui->showsOnTop("registerScreen"));
        _ui->click("dialogPrimaryButton");
        if (signedIn) {
            QTRY_COMPARE(_ui->depth(), 1);
            // Depth 1 is reached as soon as the form is gone; the extra wait catches a sign-in
            // screen pushed after that.
            _ui->settle(300);
            QCOMPARE(_ui->depth(), 1);
            QVERIFY(_ui->find("homeScreen"));
        } else {
            QTRY_VERIFY(_ui->showsOnTop("loginScreen"));
            // Sign-in takes the form's place above the welcome screen, so the depth stays at 2.
            QCOMPARE(_ui->depth(), 2);
            QTRY_COMPARE(_ui->notices().text(), QStringLiteral("تم إنشاء الحساب، سجّل دخولك الآن"));
        }
    }

private:
    void openIntro() {
        _ui->click("welcomeRegisterButton");
        QTRY_VERIFY(_ui->showsOnTop("registerIntroScreen"));
        // The link holder is waited for because callers publish into it right after this helper.
        QTRY_VERIFY(_ui->registerLink());
        _ui->settle();
    }
    // Skips the introduction and its link; empty names stand for a link that carries none.
    void openForm(const QString& first, const QString& last) {
        QVERIFY(_ui->pushRegisterForm(first, last));
    }
    // Values that pass the form's rules: a user name of 7 characters, within 3 to 20, and two
    // equal passwords.
    void fillValidForm() {
        openForm("أحمد", "الخطيب");
        _ui->typeInto("usernameField", "ahmad_k");
        _ui->typeInto("phoneField", "0912345678");
        _ui->typeInto("passwordField", "Secret123");
        _ui->typeInto("confirmField", "Secret123");
    }
    void submitButton() {
        // The button may lie below the fold of a small window; it calls the screen's submit.
        QMetaObject::invokeMethod(_ui->find("registerScreen"), "submit");
        // Lets queued updates run, so callers can read field errors right after this without
        // waiting.
        QCoreApplication::processEvents();
    }
    void refuse(const QMap<QString, QString>& fields, const QString& message) {
        // The submission is on its way first, as a refusal answers it.
        QTRY_COMPARE(_ui->registrationsSent().size(), 1);
        // An empty message is turned into nullopt, a refusal with field texts only; any other text
        // opens the error dialog. The keys of the map are the server's names, such as
        // phone_number, not the names of the form's items.
        _ui->publish(
            _ui->registration(),
            RegisterFailure{message.isEmpty() ? std::nullopt : std::optional(message), fields});
    }
    // Reads the inner input, firstNameFieldInput for firstNameField; the form must be open, as the
    // item is used without a null test.
    QString inputText(const QString& field) const {
        return _ui->find(field + "Input")->property("text").toString();
    }
    // No error item and an empty one both read as no error, so callers need not know which of the
    // two the field uses.
    QString errorOf(const QString& field) const {
        QQuickItem* error = _ui->find(field + "Error");
        return error ? error->property("text").toString() : QString();
    }

    std::unique_ptr<ViewHarness> _ui;
};

QTEST_MAIN(TestRegisterScreens)
#include "test_register_screens.moc"
