/*
 * Saves pictures of the screens met before signing in: splash, welcome, login, the gate's blocking
 * screens and the update dialog. Each test starts with a new harness, publishes gate and auth
 * states to bring a screen up, waits until it can be found, lets it settle and writes the file.
 * The login tests go further through openLogin(), which builds on signedOut().
 */
#include "view_harness.h"

#include <QTest>

// The screens as users see them, drawn by the xcb platform under Xvfb, saved for review into
// $ZELMORA_SCREENSHOT_DIR.
class TestScreenshots : public QObject {
    Q_OBJECT
private slots:
    void init() { _ui = std::make_unique<ViewHarness>(); }
    void cleanup() { _ui.reset(); }

    // No gate or auth state is published, so the app stays where it starts. The lookup comes after
    // the wait and isn't retried, which proves the splash is still there after 900 ms.
    void splash() {
        _ui->settle(900);
        QVERIFY(_ui->find("splashScreen"));
        QVERIFY(_ui->screenshot("splash"));
    }

    void welcome() {
        signedOut();
        QVERIFY(_ui->screenshot("welcome"));
    }

    // Doesn't use signedOut(), because the message has to travel with the auth state; it then
    // appears as a notice, which is waited for as well.
    void welcomeSessionExpired() {
        _ui->gate()->publish("AppGateOpen");
        _ui->auth()->publish("AuthUnauthenticated",
                             {{"message", "انتهت الجلسة، سجّل الدخول مجدداً"}});
        QTRY_VERIFY(_ui->find("welcomeScreen"));
        QTRY_VERIFY(_ui->notices().shown());
        _ui->settle(500);
        QVERIFY(_ui->screenshot("welcome-session-expired"));
    }

    void login() {
        openLogin();
        QVERIFY(_ui->screenshot("login"));
    }

    void loginErrors() {
        openLogin();
        // Typing one letter and deleting it leaves the field empty but edited before the form is
        // submitted.
        _ui->typeInto("usernameField", "x");
        QTest::keyClick(_ui->window(), Qt::Key_Backspace);
        _ui->click("loginSubmitButton");
        // The failure is published by the test itself, so the picture can hold a server message
        // along with the form's state after an empty submit.
        _ui->login()->publish("LoginFailure",
                              {{"message", "اسم المستخدم أو كلمة المرور غير صحيحة"}});
        _ui->settle(500);
        QVERIFY(_ui->screenshot("login-errors"));
    }

    void loginBusy() {
        openLogin();
        _ui->typeInto("usernameField", "ali.hassan");
        _ui->typeInto("passwordField", "Secret123");
        _ui->click("loginSubmitButton");
        // One recorded call shows that the form was accepted and sent. No answer is ever
        // published, so the screen stays busy for the picture.
        QTRY_COMPARE(_ui->login()->calls.size(), 1);
        _ui->settle(500);
        QVERIFY(_ui->screenshot("login-busy"));
    }

    void maintenance() {
        // The message is empty, so the picture shows the screen without any text from the server.
        _ui->gate()->publish("AppGateMaintenance", {{"message", ""}, {"retrying", false}});
        QTRY_VERIFY(_ui->find("maintenanceScreen"));
        _ui->settle(400);
        QVERIFY(_ui->screenshot("maintenance"));
    }

    void emergency() {
        _ui->gate()->publish("AppGateEmergency", {{"retrying", false}});
        QTRY_VERIFY(_ui->find("emergencyScreen"));
        _ui->settle(400);
        QVERIFY(_ui->screenshot("emergency"));
    }

    void forceUpdate() {
        _ui->gate()->publish("AppGateForceUpdate", {{"storeUrl", "https://zelmora.app/download"}});
        QTRY_VERIFY(_ui->find("forceUpdateScreen"));
        _ui->settle(400);
        QVERIFY(_ui->screenshot("force-update"));
    }

    void updateDialog() {
        _ui->auth()->publish("AuthUnauthenticated");
        _ui->gate()->publish(
            "AppGateOpen",
            {{"hasUpdate", true},
             {"promptShown", false},
             {"latestVersionName", "1.4.0"},
             {"storeUrl", "https://zelmora.app/download"},
             {"updateMessage", "الإصدار 1.4.0 متاح الآن. حدّث التطبيق للحصول على آخر التحسينات."}});
        QTRY_VERIFY(_ui->find("updateDialog"));
        _ui->settle(400);
        QVERIFY(_ui->screenshot("update-dialog"));
    }

private:
    void signedOut() {
        _ui->gate()->publish("AppGateOpen");
        _ui->auth()->publish("AuthUnauthenticated");
        QTRY_VERIFY(_ui->find("welcomeScreen"));
        _ui->settle(400);
    }
    void openLogin() {
        signedOut();
        _ui->click("welcomeLoginButton");
        QTRY_VERIFY(_ui->showsOnTop("loginScreen"));
        _ui->settle(500);
    }

    std::unique_ptr<ViewHarness> _ui;
};

QTEST_MAIN(TestScreenshots)
#include "test_screenshots.moc"
