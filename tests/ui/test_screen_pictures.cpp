/*
 * Walks the application through its screens and takes a picture of each state. A slot moves a
 * fresh harness to a screen with one of the private helpers, publishes the state to be drawn
 * straight into its holder, waits for it to settle and calls shot(). The helpers build on each
 * other: servers() and profile() start from signedIn(), form() from signedOut(). Since signedIn()
 * publishes states of its own, a slot's state must come after the helper, or it would be
 * overwritten. No picture is compared with a stored one here; a slot checks only that screens
 * appear and that the picture call succeeds.
 */
#include "platform/app_version.h"
#include "protection_samples.h"
#include "screen_states.h"
#include "scripted_tunnel_plugin.h"
#include "utils/links/register_deep_link.h"
#include "view_harness.h"

#include <QQmlContext>
#include <QQmlExpression>
#include <QTest>

using namespace ScreenStates;
using namespace std::chrono_literals;

// The signed-in and registration screens as users see them, drawn by the xcb platform under
// Xvfb, saved for review into $ZELMORA_SCREENSHOT_DIR.
class TestScreenPictures : public QObject {
    Q_OBJECT
private slots:
    void init() {
        // Pins the version to 1.0.0 build 12 before the harness exists, so nothing built with the
        // harness can read the real version first and pictures do not change from build to build.
        AppVersionQuery::replace([] {
            return std::optional<AppVersion>(AppVersion{"1.0.0", "12"});
        });
        // Runs for every slot and every data row, so no window size, screen stack or published
        // state carries over from one picture set to the next.
        _ui = std::make_unique<ViewHarness>();
    }
    void cleanup() {
        // The harness goes first, so it is never alive once the pinned version has been taken
        // away.
        _ui.reset();
        AppVersionQuery::replace({});
    }

    void homeDisconnected() {
        home();
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        _ui->settle(900);
        QVERIFY(shot("home-disconnected"));
    }

    void homeConnecting() {
        home();
        _ui->publish(_ui->vpn(), vpnConnecting(VpnStage::connecting));
        _ui->settle(1300);
        QVERIFY(shot("home-connecting"));
    }

    void homeConnected() {
        home();
        // 757 s is 12 min 37 s, so the timer shows both minutes and seconds. The product with 5.2
        // is floating point and is cut to whole bytes by the cast; 49 * mib needs none.
        _ui->publish(_ui->vpn(), vpnConnected(757s, 49 * mib, qint64(5.2 * mib)));
        _ui->settle(1300);
        QVERIFY(shot("home-connected"));
    }

    // The smallest window: the line about names fits under the status with the stats below.
    void homeConnectedWithoutDnsSmall() {
        home();
        VpnConnected connected = vpnConnected(192s, qint64(1.2 * mib), 310 * kib);
        connected.withoutDns = true;
        // Resized before the state is published, so the connected layout is built for the small
        // window from the start.
        _ui->window()->resize(380, 680);
        _ui->publish(_ui->vpn(), connected);
        _ui->settle(1300);
        QVERIFY(shot("home-connected-without-dns-small"));
    }

    void homeError() {
        home();
        _ui->publish(_ui->vpn(), VpnError{"انتهت مهلة الاتصال بالسيرفر، حاول مرة أخرى"});
        _ui->settle(900);
        QVERIFY(shot("home-error"));
    }

    // The smallest window: the block's status line and the way out must both fit.
    void homeBlockedSmall() {
        home();
        _ui->window()->resize(380, 680);
        _ui->publish(_ui->vpn(), VpnBlocked{});
        _ui->settle(1300);
        QVERIFY(shot("home-blocked-small"));
    }

    void serversFree() {
        servers(serversLoaded(sampleCatalogue(), "de-1", false));
        QVERIFY(shot("servers-free"));
    }

    void serversPremium() {
        servers(serversLoaded(sampleCatalogue(), "nl-1", true));
        QVERIFY(shot("servers-premium"));
    }

    void serversFailure() {
        // servers() has already shown a loaded catalogue by the time this arrives, so the picture
        // is of a failure that follows a good list, not of a first load that failed.
        servers(ServersFailure{"تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت"});
        QVERIFY(shot("servers-failure"));
    }

    void registerIntro() {
        signedOut();
        _ui->click("welcomeRegisterButton");
        QTRY_VERIFY(_ui->showsOnTop("registerIntroScreen"));
        _ui->settle(600);
        QVERIFY(shot("register-intro"));
    }

    void registerForm() {
        form();
        QVERIFY(shot("register-form"));
    }

    void registerServerErrors() {
        form();
        _ui->typeInto("usernameField", "ahmad_k");
        _ui->typeInto("phoneField", "0912345678");
        _ui->typeInto("passwordField", "Secret123");
        _ui->typeInto("confirmField", "Secret123");
        // Calls the screen's own submit function by name, so the picture does not depend on where
        // the submit button lies. The fields are filled in first, with the two passwords equal,
        // and the server's answer is published only afterwards.
        QMetaObject::invokeMethod(_ui->find("registerScreen"), "submit");
        // The first member, a message for the whole form, is left out; the errors are keyed by
        // field instead, "username" and "phone_number".
        _ui->publish(_ui->registration(),
                     RegisterFailure{std::nullopt,
                                     {{"username", "اسم المستخدم محجوز، اختر اسماً آخر"},
                                      {"phone_number", "رقم الموبايل مستخدم مسبقاً"}}});
        _ui->settle(400);
        scrollFormTo(260);
        QVERIFY(shot("register-server-errors"));
    }

    void registerSuccess() {
        form();
        // Published onto a form that was neither filled in nor submitted: the success view depends
        // only on the state of the registration holder.
        _ui->publish(_ui->registration(), RegisterSuccess{});
        _ui->settle(500);
        QVERIFY(shot("register-success"));
    }

    void profilePremium() {
        // Noon UTC keeps both dates on the same calendar day in time zones from UTC-12 to just
        // under UTC+12, so the picture does not depend on the machine's zone.
        profile(ViewHarness::account("ahmad_k", true,
                                     QDateTime(QDate(2026, 3, 4), QTime(12, 0), Qt::UTC),
                                     QDateTime(QDate(2026, 9, 30), QTime(12, 0), Qt::UTC)));
        QVERIFY(shot("profile-premium"));
    }

    void profileFree() {
        profile(ViewHarness::account("sara"));
        QVERIFY(shot("profile-free"));
    }

    void about() {
        AppVersionConfig update;
        update.latestVersionName = QStringLiteral("1.4.0");
        update.storeUrl = QStringLiteral("https://zelmora.app/download");
        // The offered 1.4.0 is newer than the 1.0.0 pinned in init(). The flag says the offer has
        // already been made; with false the root gate would open the update dialog over the home
        // screen and cover the button clicked next.
        signedIn(AppGateOpen{update, true});
        _ui->click("aboutButton");
        QTRY_VERIFY(_ui->showsOnTop("aboutScreen"));
        _ui->settle(600);
        QVERIFY(shot("about"));
    }

    void legalTerms() {
        signedIn();
        _ui->click("aboutButton");
        QTRY_VERIFY(_ui->showsOnTop("aboutScreen"));
        _ui->settle();
        _ui->click("termsTile");
        QTRY_VERIFY(_ui->showsOnTop("legalScreen"));
        _ui->settle(600);
        QVERIFY(shot("legal-terms"));
    }

    // The protection row on the home screen and the protection screen, with every check good and
    // with the firewall changed from outside (and the self-test finding DNS outside), in the
    // usual window and in the smallest.
    void protection_data() {
        QTest::addColumn<QString>("failed");
        QTest::addColumn<QString>("leaking");
        QTest::newRow("protected") << ""
                                   << "";
        QTest::newRow("incomplete") << "killSwitch"
                                    << "dns";
    }
    void protection() {
        QFETCH(QString, failed);
        QFETCH(QString, leaking);
        // The row's tag becomes part of the file names, so renaming a row renames its pictures.
        // Each row gives six, three for each window size, for example
        // "small-protection-incomplete-self-test".
        const QString name = QTest::currentDataTag();
        auto* plugin = new ScriptedTunnelPlugin;
        plugin->report = failed.isEmpty() ? ProtectionSamples::healthyReport()
                                          : ProtectionSamples::reportWithFailed(failed);
        plugin->selfTest = ProtectionSamples::selfTest(leaking);
        // Installed before the harnesses below are built. The one made by init() was built without
        // this plugin, which is why the loop does not use it.
        TunnelPlugin::setDefaultInstance(plugin);
        for (const bool small : {false, true}) {
            // A new harness for each size starts again from the root; the pass before ended on the
            // protection screen, scrolled to its end.
            _ui = std::make_unique<ViewHarness>();
            if (small)
                _ui->window()->resize(380, 680);
            home();
            _ui->publish(_ui->vpn(), vpnConnected(757s, 49 * mib, qint64(5.2 * mib)));
            QTRY_VERIFY(_ui->find("protectionRow"));
            _ui->settle(1300);
            const QString prefix = small ? QStringLiteral("small-") : QString();
            QVERIFY(shot(prefix + "home-protection-" + name));
            _ui->click("protectionRow");
            QTRY_VERIFY(_ui->showsOnTop("protectionScreen"));
            _ui->settle(700);
            QVERIFY(shot(prefix + "protection-" + name));
            // Tab moves the focus to the self-test control and Space presses it. This relies on
            // that control coming first in the focus order: with another one ahead of it, the wait
            // for the probes would time out.
            QTest::keyClick(_ui->window(), Qt::Key_Tab);
            QTest::keyClick(_ui->window(), Qt::Key_Space);
            QTRY_VERIFY(_ui->find("selfTestProbes"));
            _ui->settle(500);
            // Only after the probes have appeared and settled, because the end is worked out once
            // from the content height at that moment.
            scrollToEnd("protectionScreen");
            _ui->settle(500);
            QVERIFY(shot(prefix + "protection-" + name + "-self-test"));
        }
        // The harness is destroyed while the plugin is still installed, and only then is the
        // plugin withdrawn. The reset in cleanup() then finds nothing left to destroy.
        _ui.reset();
        TunnelPlugin::setDefaultInstance(nullptr);
    }

    // Every screen in the smallest window (380 x 680); the about screen also scrolled to its
    // end, where the rights line is.
    void smallestWindow_data() {
        QTest::addColumn<QString>("route");
        // Each name serves three times: as the row's tag, as the branch chosen in smallestWindow()
        // and as the end of the file name, so "about-end" is saved as "small-about-end". A new
        // name needs a branch there too, or the picture shows whatever the harness starts with.
        for (const char* route : {"welcome", "login", "home", "servers", "profile", "about",
                                  "about-end", "legal", "register-intro", "register-form"})
            QTest::newRow(route) << route;
    }
    void smallestWindow() {
        QFETCH(QString, route);
        _ui->window()->resize(380, 680);
        if (route == u"welcome") {
            signedOut();
        } else if (route == u"login" || route == u"register-intro") {
            signedOut();
            const bool login = route == u"login";
            _ui->click(login ? "welcomeLoginButton" : "welcomeRegisterButton");
            QTRY_VERIFY(_ui->showsOnTop(login ? "loginScreen" : "registerIntroScreen"));
        } else if (route == u"home") {
            home();
        } else if (route == u"servers") {
            servers(serversLoaded(sampleCatalogue(), "de-1", false));
        } else if (route == u"profile") {
            profile(ViewHarness::account("sara"));
        } else if (route.startsWith(u"about") || route == u"legal") {
            // Reached by "about", "about-end" and "legal", which share the way to the about
            // screen; the last two then go one step further.
            signedIn();
            _ui->click("aboutButton");
            QTRY_VERIFY(_ui->showsOnTop("aboutScreen"));
            _ui->settle();
            if (route == u"legal") {
                _ui->click("termsTile");
                QTRY_VERIFY(_ui->showsOnTop("legalScreen"));
            } else if (route == u"about-end") {
                scrollToEnd("aboutScreen");
            }
        } else if (route == u"register-form") {
            form();
        }
        _ui->settle(700);
        QVERIFY(shot("small-" + route));
    }

    // Controls reached with Tab wear the gold focus ring; a hovered top-bar button shows its
    // tooltip in the theme; a notice lifts the welcome screen's buttons above itself.
    void focusTooltipAndNotice() {
        signedIn();
        QTest::keyClick(_ui->window(), Qt::Key_Tab);
        _ui->settle(300);
        QVERIFY(shot("focus-home-selector"));
        _ui->click("aboutButton");
        QTRY_VERIFY(_ui->showsOnTop("aboutScreen"));
        _ui->settle();
        QTest::keyClick(_ui->window(), Qt::Key_Tab);
        _ui->settle(300);
        QVERIFY(shot("focus-about-tile"));
        // Escape leaves the about screen. The depth must be back to 1 before the profile button is
        // looked up, since that button belongs to the home screen below.
        QTest::keyClick(_ui->window(), Qt::Key_Escape);
        QTRY_COMPARE(_ui->depth(), 1);
        _ui->settle();

        QQuickItem* profile = _ui->find("profileButton");
        // The middle of the button, turned from its own coordinates into those of the window,
        // which mouseMove() expects.
        const QPoint over =
            profile->mapToScene(QPointF(profile->width() / 2, profile->height() / 2)).toPoint();
        QTest::mouseMove(_ui->window(), over);
        _ui->settle(1200);
        // Calls screenshot() directly: shot() would first move the pointer to the corner and end
        // the hover that keeps the tooltip open.
        QVERIFY(_ui->screenshot("tooltip-profile"));

        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_VERIFY(_ui->find("welcomeScreen"));
        _ui->window()->resize(380, 680);
        _ui->notices().showFailure(
            QStringLiteral("تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت"));
        _ui->settle(700);
        QVERIFY(shot("notice-welcome-small"));
    }

private:
    void scrollToEnd(const QString& screenName) {
        QQuickItem* screen = _ui->find(screenName);
        for (QQuickItem* child : screen->findChildren<QQuickItem*>()) {
            if (child->inherits("QQuickFlickable")) {
                // The furthest scroll position is the content height less the visible height: 900
                // of content in a 600 high view gives 300. Content of 500 would give -100, which
                // the lower bound turns into 0, so a short screen stays at its top.
                const qreal end = child->property("contentHeight").toReal() - child->height();
                child->setProperty("contentY", qMax<qreal>(0, end));
                break;
            }
        }
    }
    // The pointer rests in a corner so no hover highlight shows in the picture.
    bool shot(const QString& name) {
        QTest::mouseMove(_ui->window(), QPoint(1, 1));
        _ui->settle(200);
        // Handed back rather than verified here, so that a failure is reported at the slot's own
        // line and ends that slot.
        return _ui->screenshot(name);
    }
    void signedOut() {
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
        QTRY_VERIFY(_ui->find("welcomeScreen"));
        _ui->settle(300);
    }
    // The default gate is open with no update to offer; about() passes its own to get one.
    void signedIn(const AppGateOpen& gate = {}) {
        _ui->publish(_ui->gate(), gate);
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("homeScreen"));
        // The servers holder may not exist as soon as the home screen is found, and there is
        // nothing to publish to until it does.
        QTRY_VERIFY(_ui->servers());
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), "de-1", false));
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        _ui->settle(300);
    }
    void home() { signedIn(); }
    void servers(const ServersState& state) {
        signedIn();
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), "de-1", false));
        _ui->settle(300);
        _ui->click("serverSelector");
        QTRY_VERIFY(_ui->showsOnTop("serversScreen"));
        // Comes last, with the servers screen already on top, so it replaces the sample catalogue
        // that the home screen needed for its selector.
        _ui->publish(_ui->servers(), state);
        _ui->settle(600);
    }
    void profile(const UserProfile& account) {
        signedIn();
        _ui->click("profileButton");
        QTRY_VERIFY(_ui->showsOnTop("profileScreen"));
        QTRY_VERIFY(_ui->profile());
        _ui->publish(_ui->profile(), ProfileLoaded{account});
        _ui->settle(600);
    }
    void form() {
        signedOut();
        const auto link = RegisterDeepLink(QStringLiteral("KEY-1"), QStringLiteral("أحمد"),
                                           QStringLiteral("الخطيب"));
        QQuickItem* stack = _ui->navigator();
        // A child of the navigator's own context, so the relative screen path resolves as it does
        // for the navigator, while routeProperties is visible to this one expression only. Passing
        // the values as a property also spares quoting the key and the Arabic names inside the
        // script text.
        QQmlContext context(qmlContext(stack));
        context.setContextProperty("routeProperties", QVariantMap{{"registrationKey", link.key()},
                                                                  {"firstName", link.firstName()},
                                                                  {"lastName", link.lastName()}});
        // The navigator is the scope object, so the bare push() is its own method. Both context
        // and expression are locals and need to live only until evaluate() returns.
        QQmlExpression push(
            &context, stack,
            "push(Qt.resolvedUrl(\"screens/RegisterScreen.qml\"), routeProperties)");
        push.evaluate();
        QTRY_VERIFY(_ui->showsOnTop("registerScreen"));
        _ui->settle(600);
    }
    void scrollFormTo(qreal y) {
        QQuickItem* screen = _ui->find("registerScreen");
        for (QQuickItem* child : screen->findChildren<QQuickItem*>()) {
            // Matched by class name, which also accepts derived types such as a list view. Only
            // the first match is scrolled, so a second scrolling item inside the form would stay
            // where it is.
            if (child->inherits("QQuickFlickable")) {
                child->setProperty("contentY", y);
                break;
            }
        }
        _ui->settle(200);
    }

    std::unique_ptr<ViewHarness> _ui;
};

// Supplies main(), which runs the private slots in the order they are declared. The .moc include
// after it is needed because the Q_OBJECT class is declared in a source file, not in a header.
QTEST_MAIN(TestScreenPictures)
#include "test_screen_pictures.moc"
