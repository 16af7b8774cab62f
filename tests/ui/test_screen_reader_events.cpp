#include "screen_reader_listener.h"
#include "screen_states.h"
#include "view_harness.h"

#include <QTest>

using namespace ScreenStates;
using namespace std::chrono_literals;

// What a screen reader hears over the real accessibility bus (AT-SPI, under Xvfb with a private
// session bus): the home screen's status as it changes, and each dialog's title and text as it
// opens. The listener is a separate process that reads the window only through AT-SPI.
class TestScreenReaderEvents : public QObject {
    Q_OBJECT
private slots:
    void init() {
        _ui = std::make_unique<ViewHarness>();
        // The application joins the accessibility bus with its first window.
        if (!_listening) {
            _listening = _listener.start();
            QVERIFY2(_listening, qPrintable(_listener.failure()));
        }
        _ui->publish(_ui->gate(), AppGateOpen{});
    }
    void cleanup() { _ui.reset(); }

    // Every state change of the connection reaches the reader as a change of the status
    // region's name and as a notification, each read as the new status.
    void homeStatusIsHeardOnEachChange_data() {
        QTest::addColumn<VpnState>("state");
        QTest::addColumn<QString>("status");
        QTest::newRow("connecting")
            << VpnState(vpnConnecting(VpnStage::connecting)) << "جاري الاتصال...";
        QTest::newRow("authenticating")
            << VpnState(vpnConnecting(VpnStage::authenticating)) << "جاري التحقق...";
        QTest::newRow("connected") << VpnState(vpnConnected(3s, 1 * kib, 512)) << "متصل";
        QTest::newRow("failed") << VpnState(VpnError{"انتهت مهلة الاتصال بالسيرفر"})
                                << "انتهت مهلة الاتصال بالسيرفر";
        QTest::newRow("disconnecting") << VpnState(VpnDisconnecting{}) << "جاري القطع...";
    }
    void homeStatusIsHeardOnEachChange() {
        QFETCH(VpnState, state);
        QFETCH(QString, status);
        signIn();
        // As the home screen starts: the connection is looked up, then found down. Once the
        // reader has heard the second, it has heard everything before it.
        _ui->publish(_ui->vpn(), VpnLoading{});
        QTRY_VERIFY2_WITH_TIMEOUT(_listener.heardNameChange("status bar", "جاري التهيئة..."),
                                  qPrintable(_listener.transcript()), 20000);
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        QTRY_VERIFY2_WITH_TIMEOUT(_listener.heardNameChange("status bar", "غير متصل"),
                                  qPrintable(_listener.transcript()), 20000);

        _listener.forget();
        _ui->publish(_ui->vpn(), state);
        QTRY_VERIFY2_WITH_TIMEOUT(_listener.heardNameChange("status bar", status),
                                  qPrintable(_listener.transcript()), 20000);
        // Also announced as a notification that shows, which readers speak wherever the focus is.
        QTRY_VERIFY2_WITH_TIMEOUT(_listener.heardShown("notification", status, ""),
                                  qPrintable(_listener.transcript()), 20000);
    }

    // A dialog that opens is heard as a dialog named by its title, its text as the description.
    void dialogIsHeardWithTitleAndText_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("text");
        QTest::newRow("sign-out") << "signOut"
                                  << "تسجيل الخروج"
                                  << "هل تريد تسجيل الخروج من حسابك؟";
        QTest::newRow("account failure") << "RegisterFailure"
                                         << "تعذّر إنشاء الحساب"
                                         << "اسم المستخدم مستخدم بالفعل";
        QTest::newRow("account created") << "RegisterSuccess"
                                         << "تم إنشاء الحساب"
                                         << "تم إنشاء حسابك بنجاح. سجّل دخولك الآن للبدء.";
        QTest::newRow("update offer") << "update"
                                      << "تحديث جديد متاح"
                                      << "الإصدار 2.1.0 متاح الآن. حدّث التطبيق للحصول على آخر "
                                         "التحسينات.";
    }
    void dialogIsHeardWithTitleAndText() {
        QFETCH(QString, dialog);
        QFETCH(QString, title);
        QFETCH(QString, text);
        if (dialog == u"signOut") {
            signIn();
            _ui->click("profileButton");
            QTRY_VERIFY(_ui->showsOnTop("profileScreen"));
            QTRY_VERIFY(_ui->profile());
            _ui->publish(_ui->profile(), ProfileLoaded{ViewHarness::account("ali")});
            _ui->settle();
            _listener.forget();
            _ui->click("logoutRow");
        } else if (dialog == u"update") {
            _listener.forget();
            AppVersionConfig update;
            update.latestVersionName = QStringLiteral("2.1.0");
            update.storeUrl = QStringLiteral("https://store.example/zelmora");
            _ui->publish(_ui->gate(), AppGateOpen{update, false});
            _ui->publish(_ui->auth(), AuthUnauthenticated{});
        } else {
            _ui->publish(_ui->auth(), AuthUnauthenticated{});
            QTRY_VERIFY(_ui->find("welcomeLoginButton"));
            _ui->routes().open(QStringLiteral("/register?key=KEY-1"));
            QTRY_VERIFY(_ui->registration());
            _ui->settle();
            _listener.forget();
            _ui->publish(_ui->registration(), dialog == u"RegisterFailure"
                                                  ? RegisterState(RegisterFailure{text, {}})
                                                  : RegisterState(RegisterSuccess{}));
        }
        QTRY_VERIFY2_WITH_TIMEOUT(_listener.heardShown("dialog", title, text),
                                  qPrintable(_listener.transcript()), 20000);
    }

private:
    void signIn() {
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("homeScreen"));
        QTRY_VERIFY(_ui->servers());
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), "de-1", false));
    }

    ScreenReaderListener _listener;
    bool _listening = false;
    std::unique_ptr<ViewHarness> _ui;
};

QTEST_MAIN(TestScreenReaderEvents)
#include "test_screen_reader_events.moc"
