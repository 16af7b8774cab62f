/*
 * Brings the application's views into one state per test through ViewHarness and saves a picture
 * of each. Apart from splash(), a test publishes states to the gate, auth or login holders, waits
 * for a screen or dialog by its object name, lets it settle and takes the screenshot. The
 * assertions cover those waits and the result of the screenshot call; no picture is compared with
 * another. A new harness is built before each test and dropped after it, so published states do
 * not carry over.
 */
#include "utils/errors/error_messages.h"
#include "view_harness.h"

#include <QTest>

// The screens as users see them, drawn by the xcb platform under Xvfb, saved for review into
// $ZELMORA_SCREENSHOT_DIR.
class TestScreenshots : public QObject {
    Q_OBJECT
private slots:
    void init() { _ui = std::make_unique<ViewHarness>(); }
    void cleanup() { _ui.reset(); }

    void splash() {
        // Nothing is published first, so the picture shows the state the harness starts in.
        _ui->settle(900);
        QVERIFY(_ui->find("splashScreen"));
        QVERIFY(_ui->screenshot("splash"));
    }

    void welcome() {
        signedOut();
        QVERIFY(_ui->screenshot("welcome"));
    }

    void welcomeSessionExpired() {
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthUnauthenticated{ErrorMessages::sessionEnded()});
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
        // One character typed and deleted leaves the user name edited but empty, and the password
        // is never filled, so the submit below meets an incomplete form. The refusal is then
        // published by the test itself.
        _ui->typeInto("usernameField", "x");
        QTest::keyClick(_ui->window(), Qt::Key_Backspace);
        _ui->click("loginSubmitButton");
        _ui->publish(_ui->login(), LoginFailure{"اسم المستخدم أو كلمة المرور غير صحيحة"});
        _ui->settle(500);
        QVERIFY(_ui->screenshot("login-errors"));
    }

    void loginBusy() {
        openLogin();
        _ui->typeInto("usernameField", "ali.hassan");
        _ui->typeInto("passwordField", "Secret123");
        _ui->click("loginSubmitButton");
        // Waits until the request is recorded; the test gives no answer to it, so the picture
        // catches the attempt still pending.
        QTRY_COMPARE(_ui->loginsSent().size(), 1);
        _ui->settle(500);
        QVERIFY(_ui->screenshot("login-busy"));
    }

    void maintenance() {
        _ui->publish(_ui->gate(), AppGateMaintenance{});
        QTRY_VERIFY(_ui->find("maintenanceScreen"));
        _ui->settle(400);
        QVERIFY(_ui->screenshot("maintenance"));
    }

    void emergency() {
        _ui->publish(_ui->gate(), AppGateEmergency{});
        QTRY_VERIFY(_ui->find("emergencyScreen"));
        _ui->settle(400);
        QVERIFY(_ui->screenshot("emergency"));
    }

    void forceUpdate() {
        _ui->publish(_ui->gate(),
                     AppGateForceUpdate{QStringLiteral("https://zelmora.app/download")});
        QTRY_VERIFY(_ui->find("forceUpdateScreen"));
        _ui->settle(400);
        QVERIFY(_ui->screenshot("force-update"));
    }

    void updateDialog() {
        // Auth comes before the gate here, the reverse of signedOut(), so the signed-out state is
        // in place when the gate opens with an update attached.
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        AppVersionConfig update;
        update.latestVersionName = QStringLiteral("1.4.0");
        update.storeUrl = QStringLiteral("https://zelmora.app/download");
        _ui->publish(_ui->gate(), AppGateOpen{update, false});
        QTRY_VERIFY(_ui->find("updateDialog"));
        _ui->settle(400);
        QVERIFY(_ui->screenshot("update-dialog"));
    }

private:
    void signedOut() {
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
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
