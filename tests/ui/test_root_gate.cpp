#include "view_harness.h"

#include <QTest>

namespace {
QVariantMap withKind(const QString& kind, QVariantMap fields = {}) {
    fields.insert(QStringLiteral("kind"), kind);
    return fields;
}
const QVariantMap kOpenWithUpdate =
    withKind("AppGateOpen",
             {{"hasUpdate", true},
              {"promptShown", false},
              {"latestVersionName", "2.1.0"},
              {"storeUrl", "https://store.example/zelmora"},
              {"updateMessage", "الإصدار 2.1.0 متاح الآن. حدّث التطبيق للحصول على آخر التحسينات."}});
} // namespace

// The application root: which screen the root gate shows, the return to the first route on
// sign-in and sign-out, the one-time update offer, and right to left throughout.
class TestRootGate : public QObject {
    Q_OBJECT
private slots:
    void init() { _ui = std::make_unique<ViewHarness>(); }
    void cleanup() { _ui.reset(); }

    // The session holder is looked up first (by the root), the gate next (by the root gate);
    // the connection only once the home screen shows. The first screen is the splash.
    void startsOnTheSplashWithHoldersInOrder() {
        QCOMPARE(_ui->creationOrder(), QStringList({"AuthBloc", "AppGateCubit"}));
        QVERIFY(_ui->find("splashScreen"));
        QCOMPARE(_ui->depth(), 1);
    }

    void screenTable_data() {
        QTest::addColumn<QVariantMap>("gate");
        QTest::addColumn<QString>("auth");
        QTest::addColumn<QString>("screen");
        QTest::newRow("checking, signed in") << withKind("AppGateChecking") << "AuthAuthenticated"
                                             << "splashScreen";
        QTest::newRow("open, unknown") << withKind("AppGateOpen") << "AuthUnknown"
                                       << "splashScreen";
        QTest::newRow("open, signed out") << withKind("AppGateOpen") << "AuthUnauthenticated"
                                          << "welcomeScreen";
        QTest::newRow("open, signed in") << withKind("AppGateOpen") << "AuthAuthenticated"
                                         << "homeScreen";
        QTest::newRow("open, logging out") << withKind("AppGateOpen") << "AuthLoggingOut"
                                           << "homeScreen";
        QTest::newRow("maintenance, signed in")
            << withKind("AppGateMaintenance", {{"message", "x"}, {"retrying", false}})
            << "AuthAuthenticated"
            << "maintenanceScreen";
        QTest::newRow("emergency, signed out")
            << withKind("AppGateEmergency", {{"retrying", false}}) << "AuthUnauthenticated"
            << "emergencyScreen";
        QTest::newRow("force update, unknown")
            << withKind("AppGateForceUpdate", {{"storeUrl", ""}}) << "AuthUnknown"
            << "forceUpdateScreen";
    }
    void screenTable() {
        QFETCH(QVariantMap, gate);
        QFETCH(QString, auth);
        QFETCH(QString, screen);
        _ui->auth()->publish(auth);
        _ui->gate()->publish(gate);
        QTRY_VERIFY(_ui->find(screen));
        QCOMPARE(_ui->depth(), 1);
        const bool home = screen == u"homeScreen";
        QCOMPARE(_ui->creationOrder().contains("VpnBloc"), home);
    }

    // While logging out the home screen stays; the end of the logout, from a screen pushed above
    // home, lands on the welcome screen with nothing above it.
    void signOutFromPushedScreenLandsOnWelcome() {
        _ui->gate()->publish("AppGateOpen");
        _ui->auth()->publish("AuthAuthenticated");
        QTRY_VERIFY(_ui->find("homeScreen"));
        _ui->push("qrc:/Zelmora/screens/RegisterIntroScreen.qml");
        QTRY_COMPARE(_ui->depth(), 2);
        _ui->auth()->publish("AuthLoggingOut");
        _ui->settle(100);
        QCOMPARE(_ui->depth(), 2);
        QCOMPARE(_ui->rootScreen(), QStringLiteral("home"));
        _ui->auth()->publish("AuthUnauthenticated");
        QTRY_COMPARE(_ui->depth(), 1);
        QTRY_VERIFY(_ui->showsOnTop("welcomeScreen"));
        // A plain logout carries no message, so no notice.
        QVERIFY(!_ui->notices().shown());
    }

    // A session that expired lands on the welcome screen with its gold notice, once.
    void expiredSessionNoticeOnWelcome() {
        _ui->gate()->publish("AppGateOpen");
        _ui->auth()->publish("AuthAuthenticated");
        QTRY_VERIFY(_ui->find("homeScreen"));
        _ui->auth()->publish("AuthUnauthenticated",
                             {{"message", "انتهت الجلسة، سجّل الدخول مجدداً"}});
        QTRY_VERIFY(_ui->find("welcomeScreen"));
        QTRY_VERIFY(_ui->notices().shown());
        QCOMPARE(_ui->notices().text(), QStringLiteral("انتهت الجلسة، سجّل الدخول مجدداً"));
        QVERIFY(!_ui->notices().failure());
        QCOMPARE(_ui->notices().serial(), 1);
    }

    // Sign-in from the login screen pushed above welcome lands on home with nothing above.
    void signInFromPushedLoginLandsOnHome() {
        _ui->gate()->publish("AppGateOpen");
        _ui->auth()->publish("AuthUnauthenticated");
        QTRY_VERIFY(_ui->find("welcomeLoginButton"));
        _ui->click("welcomeLoginButton");
        QTRY_VERIFY(_ui->showsOnTop("loginScreen"));
        QCOMPARE(_ui->depth(), 2);
        _ui->settle();
        _ui->typeInto("usernameField", "ali");
        _ui->typeInto("passwordField", "secret");
        _ui->click("loginSubmitButton");
        QTRY_COMPARE(_ui->login()->calls, QStringList({"submit:ali:secret"}));
        QPointer<ScriptedHolder> login = _ui->login();
        login->publish("LoginSuccess");
        QTRY_COMPARE(_ui->depth(), 1);
        QTRY_VERIFY(_ui->showsOnTop("homeScreen"));
        // The login screen went away and closed its holder.
        QTRY_VERIFY(!login || login->isClosed());
    }

    // The offer waits for the session state, is marked at once, opens once after a frame, and
    // never again for later states of either holder.
    void updateOfferedOnceAfterAuthKnown() {
        _ui->gate()->publish(kOpenWithUpdate);
        _ui->settle(150);
        QVERIFY(!_ui->find("updateDialog"));
        QVERIFY(_ui->gate()->calls.isEmpty());
        QVERIFY(_ui->find("splashScreen"));

        _ui->auth()->publish("AuthUnauthenticated");
        QCOMPARE(_ui->gate()->calls, QStringList({"updatePromptShown"}));
        QVERIFY(_ui->gate()->projection().value("promptShown").toBool());
        QTRY_VERIFY(_ui->find("updateDialog"));
        QCOMPARE(_ui->find("updateDialogTitle")->property("text").toString(),
                 QStringLiteral("تحديث جديد متاح"));
        QCOMPARE(_ui->find("updateDialogBody")->property("text").toString(),
                 kOpenWithUpdate.value("updateMessage").toString());

        _ui->click("updateLaterButton");
        QTRY_VERIFY(!_ui->find("updateDialog"));
        _ui->auth()->publish("AuthAuthenticated");
        _ui->auth()->publish("AuthLoggingOut");
        _ui->settle(150);
        QCOMPARE(_ui->gate()->calls, QStringList({"updatePromptShown"}));
        QVERIFY(!_ui->find("updateDialog"));
    }

    // The offer belongs to the session it was made in: signing out closes it with the session,
    // and the welcome screen shows without it.
    void updateOfferClosesWithTheSession() {
        _ui->gate()->publish(kOpenWithUpdate);
        _ui->auth()->publish("AuthAuthenticated");
        QTRY_VERIFY(_ui->find("updateDialog"));
        _ui->auth()->publish("AuthLoggingOut");
        _ui->auth()->publish("AuthUnauthenticated");
        QTRY_VERIFY(_ui->find("welcomeScreen"));
        QTRY_VERIFY(!_ui->find("updateDialog"));
        QCOMPARE(_ui->gate()->calls, QStringList({"updatePromptShown"}));
    }

    // "تحديث" closes the dialog and opens the store; a refusal shows the red notice.
    void updateNowOpensStore_data() {
        QTest::addColumn<bool>("accept");
        QTest::newRow("opened") << true;
        QTest::newRow("refused") << false;
    }
    void updateNowOpensStore() {
        QFETCH(bool, accept);
        _ui->links().acceptAll(accept);
        _ui->auth()->publish("AuthUnauthenticated");
        _ui->gate()->publish(kOpenWithUpdate);
        QTRY_VERIFY(_ui->find("updateDialog"));
        _ui->click("updateNowButton");
        QTRY_VERIFY(!_ui->find("updateDialog"));
        QCOMPARE(_ui->links().opened, QList<QUrl>({QUrl("https://store.example/zelmora")}));
        QCOMPARE(_ui->notices().shown(), !accept);
        if (!accept) {
            QVERIFY(_ui->notices().failure());
            QCOMPARE(_ui->notices().text(), QStringLiteral("تعذّر فتح الرابط"));
        }
    }

    // A tap outside the dialog dismisses it and does nothing else.
    void tapOutsideDismissesUpdate() {
        _ui->auth()->publish("AuthUnauthenticated");
        _ui->gate()->publish(kOpenWithUpdate);
        QTRY_VERIFY(_ui->find("updateDialog"));
        QTest::mouseClick(_ui->window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTRY_VERIFY(!_ui->find("updateDialog"));
        QVERIFY(_ui->links().opened.isEmpty());
    }

    // The whole interface is mirrored: the welcome screen's text reads from the right.
    void everythingRightToLeft() {
        _ui->gate()->publish("AppGateOpen");
        _ui->auth()->publish("AuthUnauthenticated");
        QTRY_VERIFY(_ui->find("welcomeLoginButton"));
        _ui->click("welcomeLoginButton");
        QTRY_VERIFY(_ui->showsOnTop("loginScreen"));
        _ui->settle();
        // The back button leads, which in this layout is the right-hand side.
        QQuickItem* back = _ui->find("backButton");
        QVERIFY(back);
        QVERIFY(back->mapToScene(QPointF(back->width(), 0)).x() > _ui->window()->width() * 0.8);
        // The sign-in fields stay left to right.
        QQuickItem* user = _ui->find("usernameFieldInput");
        QCOMPARE(user->property("effectiveHorizontalAlignment").toInt(), int(Qt::AlignLeft));
        _ui->click(back);
        QTRY_COMPARE(_ui->depth(), 1);
        QVERIFY(_ui->showsOnTop("welcomeScreen"));
    }

    // A link from outside: a usable key opens the account form, the route without one the
    // introduction, and anything else a fresh root gate.
    void linkRoutes_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("screen");
        QTest::newRow("key") << "zelmora://app/register?key=K1&first_name=2YXYrdmF2K8"
                             << "registerScreen";
        QTest::newRow("bare path with key") << "register?key=K1"
                                            << "registerScreen";
        QTest::newRow("no key") << "/register?key=%20"
                                << "registerIntroScreen";
        QTest::newRow("other route") << "/signup?key=K1"
                                     << "rootGate";
        QTest::newRow("empty") << ""
                               << "rootGate";
    }
    void linkRoutes() {
        QFETCH(QString, name);
        QFETCH(QString, screen);
        _ui->gate()->publish("AppGateOpen");
        _ui->auth()->publish("AuthUnauthenticated");
        QTRY_VERIFY(_ui->find("welcomeScreen"));
        _ui->routes().open(name);
        QTRY_COMPARE(_ui->depth(), 2);
        QTRY_VERIFY(_ui->showsOnTop(screen));
        if (name.contains("first_name")) {
            QQuickItem* form = _ui->find("registerScreen");
            QCOMPARE(form->property("firstName").toString(), QStringLiteral("محمد"));
            QCOMPARE(form->property("registrationKey").toString(), QStringLiteral("K1"));
        }
    }

private:
    std::unique_ptr<ViewHarness> _ui;
};

QTEST_MAIN(TestRootGate)
#include "test_root_gate.moc"
