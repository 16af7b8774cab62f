/*
 * Puts the interface into known states through the ViewHarness holders and checks the role, name
 * and text that its controls expose to accessibility clients. init() builds a harness with the
 * gate open; a test then goes on through signIn(), or publishes AuthUnauthenticated to reach the
 * welcome screen. From there it publishes states or clicks through screens, lets the window settle
 * and reads the result with expect(), expectText() or collectButtons(). Those readers look once
 * and do not wait, so any waiting has to come before them.
 */
#include "screen_states.h"
#include "view_harness.h"

#include <QAccessible>
#include <QTest>

using namespace ScreenStates;
using namespace std::chrono_literals;

// What assistive technology reads from the controls a user (or the desktop walk over AT-SPI)
// looks for by name: read through the same accessible interfaces that the AT-SPI bridge uses.
class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and each data row, so no state carries over
    // between them. Accessibility is switched on before the window is built, since no assistive
    // client is there to ask for it.
    void init() {
        QAccessible::setActive(true);
        _ui = std::make_unique<ViewHarness>();
        _ui->publish(_ui->gate(), AppGateOpen{});
    }
    void cleanup() { _ui.reset(); }

    // The home screen, disconnected then connected: button, status, selector and statistics.
    void homeScreen() {
        signIn();
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), "de-1", false));
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        _ui->settle(300);
        expect("connectButton", QAccessible::Button, "اتصال");
        expect("statusIndicator", QAccessible::StatusBar, "غير متصل");
        expect("serverSelector", QAccessible::Button, "ألمانيا - فرانكفورت، Frankfurt 1");
        expect("profileButton", QAccessible::Button, "حسابي");
        expect("aboutButton", QAccessible::Button, "حول التطبيق");

        // 65 seconds must read as 00:01:05, a whole amount without decimals (12 MB) and a
        // fractional one with a single digit (1.1 MB). The cast turns the fractional product into
        // a whole byte count.
        _ui->publish(_ui->vpn(), vpnConnected(65s, 12 * mib, qint64(1.1 * mib)));
        _ui->settle(500);
        expect("connectButton", QAccessible::Button, "قطع الاتصال");
        expect("statusIndicator", QAccessible::StatusBar, "متصل");
        expect("statDuration", QAccessible::StaticText, "المدة: 00:01:05");
        expect("statDownload", QAccessible::StaticText, "تنزيل: 12 MB");
        expect("statUpload", QAccessible::StaticText, "رفع: 1.1 MB");
        // A connected selector cannot be used, yet still says which server is on.
        expect("serverSelector", QAccessible::Button, "ألمانيا - فرانكفورت، Frankfurt 1");

        // While busy the button says what is going on.
        _ui->publish(_ui->vpn(), vpnConnecting(VpnStage::authenticating));
        _ui->settle(100);
        expect("connectButton", QAccessible::Button, "جاري التحقق...");
    }

    // A loading catalogue: the selector says so until the servers are there.
    void loadingSelector() {
        // Nothing is published into the servers holder here: the backend leaves the catalogue
        // request unanswered, which keeps the selector in its loading state for as long as the
        // test looks.
        signIn();
        _ui->settle(100);
        expect("serverSelector", QAccessible::Button, "جاري تحميل السيرفرات...");
    }

    // Tiles name the server, its badge, and whether it is locked or chosen.
    void serverTiles() {
        signIn();
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), "de-1", false));
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        _ui->settle(300);
        _ui->click("serverSelector");
        QTRY_VERIFY(_ui->showsOnTop("serversScreen"));
        _ui->settle();
        // The parts are joined with the Arabic comma. de-1 is the chosen id, so its name ends with
        // the word for chosen; tr-1 is free and not chosen, so it stops after the badge; nl-1 is
        // paid and adds the word for locked.
        expect("serverTile_de-1", QAccessible::Button, "Frankfurt 1، مجاني، محدد");
        expect("serverTile_tr-1", QAccessible::Button, "Istanbul 1، مجاني");
        expect("serverTile_nl-1", QAccessible::Button, "Amsterdam Pro، مدفوع، مقفل");
        expect("backButton", QAccessible::Button, "رجوع");
    }

    // The profile's sign-out row and both answers of its confirmation.
    void signOutRow() {
        signIn();
        _ui->click("profileButton");
        QTRY_VERIFY(_ui->showsOnTop("profileScreen"));
        // The pointer stays null until the screen's holder is made, and publish() silently drops a
        // state meant for a null holder.
        QTRY_VERIFY(_ui->profile());
        _ui->publish(_ui->profile(), ProfileLoaded{ViewHarness::account("ali")});
        _ui->settle();
        expect("logoutRow", QAccessible::Button, "تسجيل الخروج");
        _ui->click("logoutRow");
        QTRY_VERIFY(_ui->find("logoutDialogCard"));
        _ui->settle(300);
        expect("dialogPrimaryButton", QAccessible::Button, "خروج");
        expect("dialogSecondaryButton", QAccessible::Button, "إلغاء");
    }

    // The sign-in form: both fields and the button.
    void loginForm() {
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_VERIFY(_ui->find("welcomeLoginButton"));
        _ui->click("welcomeLoginButton");
        QTRY_VERIFY(_ui->showsOnTop("loginScreen"));
        _ui->settle();
        // Each field's box is named after its label (a password input itself never has a
        // name); the inputs are editable text, the password one marked as such.
        expect("usernameFieldBox", QAccessible::Grouping, "اسم المستخدم");
        expect("passwordFieldBox", QAccessible::Grouping, "كلمة المرور");
        expect("usernameFieldInput", QAccessible::EditableText, "اسم المستخدم");
        // Queried directly because expect() would also compare a name, which this input does not
        // have.
        QAccessibleInterface* password =
            QAccessible::queryAccessibleInterface(_ui->find("passwordFieldInput"));
        QCOMPARE(password->role(), QAccessible::EditableText);
        QVERIFY(password->state().passwordEdit);
        expect("loginSubmitButton", QAccessible::Button, "تسجيل دخول");
    }

    // A hidden password reaches assistive technology only as mask characters, through every
    // way a reader asks for the text; shown, it reads as typed.
    void passwordFieldsShowOnlyTheMask_data() {
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("toggle");
        QTest::newRow("sign-in") << "login"
                                 << "passwordField"
                                 << "passwordVisibilityButton";
        QTest::newRow("account form") << "register"
                                      << "passwordField"
                                      << "passwordVisibilityButton";
        QTest::newRow("account form, repeated") << "register"
                                                << "confirmField"
                                                << "confirmVisibilityButton";
    }
    void passwordFieldsShowOnlyTheMask() {
        QFETCH(QString, screen);
        QFETCH(QString, field);
        QFETCH(QString, toggle);
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_VERIFY(_ui->find("welcomeLoginButton"));
        if (screen == u"login") {
            _ui->click("welcomeLoginButton");
            QTRY_VERIFY(_ui->showsOnTop("loginScreen"));
        } else {
            _ui->routes().open(QStringLiteral("/register?key=KEY-1"));
            QTRY_VERIFY(_ui->showsOnTop("registerScreen"));
        }
        _ui->settle();
        // expectText() searches the accessible name for the word "Secret", so this sample has to
        // keep containing it for that check to mean anything.
        const QString secret = QStringLiteral("Secret123");
        _ui->typeInto(field, secret);
        QQuickItem* input = _ui->find(field + "Input");
        // The item itself holds the real text, so the mask read below comes from the accessible
        // side and not from input that failed to arrive.
        QCOMPARE(input->property("text").toString(), secret);

        const QString mask(secret.size(), QChar(0x2022));
        expectText(input, mask);
        QVERIFY(QAccessible::queryAccessibleInterface(input)->state().passwordEdit);

        _ui->click(toggle);
        // Zero is TextInput.Normal, plain text. The way back is tested as "not zero", which leaves
        // the screen free to use any of the hiding modes.
        QTRY_COMPARE(input->property("echoMode").toInt(), 0);
        expectText(input, secret);
        _ui->click(toggle);
        QTRY_VERIFY(input->property("echoMode").toInt() != 0);
        expectText(input, mask);
    }

    // The account form's dialogs: a dialog with its title and text, and its button.
    void accountFormDialogs_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        // For the failure the body is also the message fed into the state, so it must come back
        // unchanged; for the success the state carries no text and the body is the screen's own.
        QTest::newRow("failure") << "RegisterFailure"
                                 << "registerErrorDialogCard"
                                 << "تعذّر إنشاء الحساب"
                                 << "تعذّر الاتصال بالخادم";
        QTest::newRow("success") << "RegisterSuccess"
                                 << "registerSuccessDialogCard"
                                 << "تم إنشاء الحساب"
                                 << "تم إنشاء حسابك بنجاح. سجّل دخولك الآن للبدء.";
    }
    void accountFormDialogs() {
        QFETCH(QString, kind);
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(QString, body);
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_VERIFY(_ui->find("welcomeLoginButton"));
        _ui->routes().open(QStringLiteral("/register?key=KEY-1"));
        QTRY_VERIFY(_ui->registration());
        // The two alternatives have different types, so both are wrapped in RegisterState to give
        // the conditional expression one common type.
        _ui->publish(_ui->registration(), kind == u"RegisterFailure"
                                              ? RegisterState(RegisterFailure{body, {}})
                                              : RegisterState(RegisterSuccess{}));
        QTRY_VERIFY(_ui->find(dialog));
        _ui->settle(300);
        QAccessibleInterface* card = QAccessible::queryAccessibleInterface(_ui->find(dialog));
        QCOMPARE(card->role(), QAccessible::Dialog);
        QCOMPARE(card->text(QAccessible::Name), title);
        QCOMPARE(card->text(QAccessible::Description), body);
        QStringList buttons;
        collectButtons(card, buttons);
        // Comparing the whole list also fails on a second button, not just on a wrong label.
        QCOMPARE(buttons, QStringList{"موافق"});
    }

private:
    // Walks the tree depth first, a parent before its children, and appends to `names` without
    // clearing it. An invisible node is skipped together with everything below it, so a hidden
    // button inside the dialog is not counted.
    static void collectButtons(QAccessibleInterface* node, QStringList& names) {
        for (int i = 0; i < node->childCount(); ++i) {
            QAccessibleInterface* child = node->child(i);
            if (!child || child->state().invisible)
                continue;
            if (child->role() == QAccessible::Button)
                names << child->text(QAccessible::Name);
            collectButtons(child, names);
        }
    }
    // The field's text as a reader gets it: its value and its text interface, whole and in part.
    static void expectText(QQuickItem* input, const QString& expected) {
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(input);
        QVERIFY(accessible);
        QCOMPARE(accessible->text(QAccessible::Value), expected);
        // Holds in both modes: even while the password is shown as the value, the name must not
        // carry it.
        QVERIFY(!accessible->text(QAccessible::Name).contains(QStringLiteral("Secret")));
        QAccessibleTextInterface* text = accessible->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), expected.size());
        QCOMPARE(text->text(0, text->characterCount()), expected);
        int start = 0;
        int end = 0;
        // Asks for the single character at index 2, which is "c" for "Secret123" and a bullet for
        // its mask, so `expected` needs at least three characters. The line request below must
        // return the whole text, as the field has one line.
        QCOMPARE(text->textAtOffset(2, QAccessible::CharBoundary, &start, &end),
                 expected.mid(2, 1));
        QCOMPARE(text->textAtOffset(0, QAccessible::LineBoundary, &start, &end), expected);
    }

    // Leaves the home screen up with its servers holder made, so that a test can publish a
    // catalogue straight away.
    void signIn() {
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("homeScreen"));
        QTRY_VERIFY(_ui->servers());
    }
    // Looks the item up among the visible ones, so a hidden control fails as "not shown". The name
    // must match exactly, and the messages carry the objectName because one test makes many of
    // these calls.
    void expect(const QString& objectName, QAccessible::Role role, const QString& name) {
        QQuickItem* item = _ui->find(objectName);
        QVERIFY2(item, qPrintable(objectName + " is not shown"));
        QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(item);
        QVERIFY2(accessible, qPrintable(objectName + " is not accessible"));
        QCOMPARE(accessible->role(), role);
        QCOMPARE(accessible->text(QAccessible::Name), name);
    }

    std::unique_ptr<ViewHarness> _ui;
};

// Supplies main(). The class with Q_OBJECT is declared in this .cpp, so its moc output has to be
// included after it.
QTEST_MAIN(TestAccessibleNames)
#include "test_accessible_names.moc"
