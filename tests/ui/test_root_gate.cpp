#include "constants.h"
#include "utils/errors/error_messages.h"
#include "view_harness.h"

#include <QJsonObject>
#include <QSignalSpy>
#include <QTest>

namespace {
struct ScreenCase {
    const char* name;
    AppGateState gate;
    AuthState auth;
    const char* screen;
};
const std::vector<ScreenCase>& screenCases() {
    static const std::vector<ScreenCase> cases{
        {"checking, signed in", AppGateChecking{}, AuthAuthenticated{}, "splashScreen"},
        {"open, unknown", AppGateOpen{}, AuthUnknown{}, "splashScreen"},
        {"open, signed out", AppGateOpen{}, AuthUnauthenticated{}, "welcomeScreen"},
        {"open, signed in", AppGateOpen{}, AuthAuthenticated{}, "homeScreen"},
        {"open, logging out", AppGateOpen{}, AuthLoggingOut{}, "homeScreen"},
        {"maintenance, signed in", AppGateMaintenance{QStringLiteral("x")}, AuthAuthenticated{},
         "maintenanceScreen"},
        {"emergency, signed out", AppGateEmergency{}, AuthUnauthenticated{}, "emergencyScreen"},
        {"force update, unknown", AppGateForceUpdate{}, AuthUnknown{}, "forceUpdateScreen"},
    };
    return cases;
}

AppGateOpen openWithUpdate() {
    AppVersionConfig update;
    update.latestVersionName = QStringLiteral("2.1.0");
    update.storeUrl = QStringLiteral("https://store.example/zelmora");
    return AppGateOpen{update, false};
}
const QString updateMessage =
    QStringLiteral("الإصدار 2.1.0 متاح الآن. حدّث التطبيق للحصول على آخر التحسينات.");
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
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(screenCases().size()); ++row)
            QTest::newRow(screenCases().at(row).name) << row;
    }
    void screenTable() {
        QFETCH(int, row);
        const ScreenCase& c = screenCases().at(row);
        const QString screen = QString::fromLatin1(c.screen);
        _ui->publish(_ui->auth(), c.auth);
        _ui->publish(_ui->gate(), c.gate);
        QTRY_VERIFY(_ui->find(screen));
        QCOMPARE(_ui->depth(), 1);
        const bool home = screen == u"homeScreen";
        QCOMPARE(_ui->creationOrder().contains("VpnBloc"), home);
    }

    // While logging out the home screen stays; the end of the logout, from a screen pushed above
    // home, lands on the welcome screen with nothing above it.
    void signOutFromPushedScreenLandsOnWelcome() {
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("homeScreen"));
        _ui->push("qrc:/Zelmora/screens/RegisterIntroScreen.qml");
        QTRY_COMPARE(_ui->depth(), 2);
        _ui->publish(_ui->auth(), AuthLoggingOut{});
        _ui->settle(100);
        QCOMPARE(_ui->depth(), 2);
        QCOMPARE(_ui->rootScreen(), RootGateModel::Home);
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_COMPARE(_ui->depth(), 1);
        QTRY_VERIFY(_ui->showsOnTop("welcomeScreen"));
        // A plain logout carries no message, so no notice.
        QVERIFY(!_ui->notices().shown());
    }

    // A session that expired lands on the welcome screen with its gold notice, once.
    void expiredSessionNoticeOnWelcome() {
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("homeScreen"));
        _ui->publish(_ui->auth(), AuthUnauthenticated{ErrorMessages::sessionEnded()});
        QTRY_VERIFY(_ui->find("welcomeScreen"));
        QTRY_VERIFY(_ui->notices().shown());
        QCOMPARE(_ui->notices().text(), QStringLiteral("انتهت الجلسة، سجّل الدخول مجدداً"));
        QVERIFY(!_ui->notices().failure());
        QCOMPARE(_ui->notices().serial(), 1);
    }

    // Sign-in from the login screen pushed above welcome lands on home with nothing above.
    void signInFromPushedLoginLandsOnHome() {
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_VERIFY(_ui->find("welcomeLoginButton"));
        _ui->click("welcomeLoginButton");
        QTRY_VERIFY(_ui->showsOnTop("loginScreen"));
        QCOMPARE(_ui->depth(), 2);
        _ui->settle();
        _ui->typeInto("usernameField", "ali");
        _ui->typeInto("passwordField", "secret");
        // The backend signs the user in; the session goes from the login holder to the root's.
        _ui->backend().route("POST", ApiConstants::login,
                             ScriptedAnswer::envelope(200, "ok",
                                                      QJsonObject{{"access_token", "access-1"},
                                                                  {"refresh_token", "refresh-1"},
                                                                  {"expires_in", 1800}}));
        _ui->click("loginSubmitButton");
        QTRY_COMPARE(_ui->loginsSent(), QStringList({"ali:secret"}));
        QPointer<LoginCubit> login = _ui->login();
        QTRY_VERIFY(std::holds_alternative<AuthAuthenticated>(_ui->auth()->state()));
        QTRY_COMPARE(_ui->depth(), 1);
        QTRY_VERIFY(_ui->showsOnTop("homeScreen"));
        // The login screen went away and closed its holder.
        QTRY_VERIFY(!login || login->isClosed());
    }

    // The offer waits for the session state, is marked at once, opens once after a frame, and
    // never again for later states of either holder.
    void updateOfferedOnceAfterAuthKnown() {
        _ui->publish(_ui->gate(), openWithUpdate());
        QSignalSpy marked(_ui->gate(), &AppGateCubit::stateChanged);
        _ui->settle(150);
        QVERIFY(!_ui->find("updateDialog"));
        QCOMPARE(marked.size(), 0);
        QVERIFY(_ui->find("splashScreen"));

        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QCOMPARE(marked.size(), 1);
        QVERIFY(std::get<AppGateOpen>(_ui->gate()->state()).promptShown);
        QTRY_VERIFY(_ui->find("updateDialog"));
        QCOMPARE(_ui->find("updateDialogTitle")->property("text").toString(),
                 QStringLiteral("تحديث جديد متاح"));
        QCOMPARE(_ui->find("updateDialogBody")->property("text").toString(), updateMessage);

        _ui->click("updateLaterButton");
        QTRY_VERIFY(!_ui->find("updateDialog"));
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        _ui->publish(_ui->auth(), AuthLoggingOut{});
        _ui->settle(150);
        QCOMPARE(marked.size(), 1);
        QVERIFY(!_ui->find("updateDialog"));
    }

    // The offer belongs to the session it was made in: signing out closes it with the session,
    // and the welcome screen shows without it.
    void updateOfferClosesWithTheSession() {
        _ui->publish(_ui->gate(), openWithUpdate());
        QSignalSpy marked(_ui->gate(), &AppGateCubit::stateChanged);
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("updateDialog"));
        _ui->publish(_ui->auth(), AuthLoggingOut{});
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_VERIFY(_ui->find("welcomeScreen"));
        QTRY_VERIFY(!_ui->find("updateDialog"));
        QCOMPARE(marked.size(), 1);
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
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        _ui->publish(_ui->gate(), openWithUpdate());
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
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        _ui->publish(_ui->gate(), openWithUpdate());
        QTRY_VERIFY(_ui->find("updateDialog"));
        QTest::mouseClick(_ui->window(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTRY_VERIFY(!_ui->find("updateDialog"));
        QVERIFY(_ui->links().opened.isEmpty());
    }

    // The whole interface is mirrored: the welcome screen's text reads from the right.
    void everythingRightToLeft() {
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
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
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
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
