#include "screen_states.h"
#include "view_harness.h"

#include <QAccessible>
#include <QTest>

using namespace ScreenStates;

// What assistive technology reads from the controls a user (or the desktop walk over AT-SPI)
// looks for by name: read through the same accessible interfaces that the AT-SPI bridge uses.
class TestAccessibleNames : public QObject {
    Q_OBJECT
private slots:
    void init() {
        QAccessible::setActive(true);
        _ui = std::make_unique<ViewHarness>();
        _ui->gate()->publish("AppGateOpen", {{"hasUpdate", false}, {"promptShown", false}});
    }
    void cleanup() { _ui.reset(); }

    // The home screen, disconnected then connected: button, status, selector and statistics.
    void homeScreen() {
        signIn();
        _ui->servers()->publish(serversLoaded(sampleCatalogue(), "de-1", false));
        _ui->vpn()->publish("VpnDisconnected");
        _ui->settle(300);
        expect("connectButton", QAccessible::Button, "اتصال");
        expect("statusIndicator", QAccessible::StaticText, "غير متصل");
        expect("serverSelector", QAccessible::Button, "ألمانيا - فرانكفورت، Frankfurt 1");
        expect("profileButton", QAccessible::Button, "حسابي");
        expect("aboutButton", QAccessible::Button, "حول التطبيق");

        _ui->vpn()->publish(vpnConnected("00:01:05", "12.4 MB", "1.1 MB"));
        _ui->settle(500);
        expect("connectButton", QAccessible::Button, "قطع الاتصال");
        expect("statusIndicator", QAccessible::StaticText, "متصل");
        expect("statDuration", QAccessible::StaticText, "المدة: 00:01:05");
        expect("statDownload", QAccessible::StaticText, "تنزيل: 12.4 MB");
        expect("statUpload", QAccessible::StaticText, "رفع: 1.1 MB");
        // A connected selector cannot be used, yet still says which server is on.
        expect("serverSelector", QAccessible::Button, "ألمانيا - فرانكفورت، Frankfurt 1");

        // While busy the button says what is going on.
        _ui->vpn()->publish("VpnConnecting", {{"stage", "authenticating"}});
        _ui->settle(100);
        expect("connectButton", QAccessible::Button, "جاري التحقق...");
    }

    // A loading catalogue: the selector says so until the servers are there.
    void loadingSelector() {
        signIn();
        _ui->settle(100);
        expect("serverSelector", QAccessible::Button, "جارٍ تحميل السيرفرات");
    }

    // Tiles name the server, its badge, and whether it is locked or chosen.
    void serverTiles() {
        signIn();
        _ui->servers()->publish(serversLoaded(sampleCatalogue(), "de-1", false));
        _ui->vpn()->publish("VpnDisconnected");
        _ui->settle(300);
        _ui->click("serverSelector");
        QTRY_VERIFY(_ui->showsOnTop("serversScreen"));
        _ui->settle();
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
        QTRY_VERIFY(_ui->profile());
        _ui->profile()->publish("ProfileLoaded", {{"username", "ali"}, {"isPremium", false}});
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
        _ui->auth()->publish("AuthUnauthenticated");
        QTRY_VERIFY(_ui->find("welcomeLoginButton"));
        _ui->click("welcomeLoginButton");
        QTRY_VERIFY(_ui->showsOnTop("loginScreen"));
        _ui->settle();
        // Each field's box is named after its label (a password input itself never has a
        // name); the inputs are editable text, the password one marked as such.
        expect("usernameFieldBox", QAccessible::Grouping, "اسم المستخدم");
        expect("passwordFieldBox", QAccessible::Grouping, "كلمة المرور");
        expect("usernameFieldInput", QAccessible::EditableText, "اسم المستخدم");
        QAccessibleInterface* password =
            QAccessible::queryAccessibleInterface(_ui->find("passwordFieldInput"));
        QCOMPARE(password->role(), QAccessible::EditableText);
        QVERIFY(password->state().passwordEdit);
        expect("loginSubmitButton", QAccessible::Button, "تسجيل دخول");
    }

private:
    void signIn() {
        _ui->auth()->publish("AuthAuthenticated");
        QTRY_VERIFY(_ui->find("homeScreen"));
        QTRY_VERIFY(_ui->servers());
    }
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

QTEST_MAIN(TestAccessibleNames)
#include "test_accessible_names.moc"
