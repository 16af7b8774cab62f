/*
 * Tests four rules of the shell as plain calls, with no window. The screen choice and the return
 * to the first route are pure functions run over tables of states; notices run on a fake clock,
 * and links go to an opener that records them. The tables live in functions, and a data column
 * carries just a row number that the test looks up again.
 */
#include "app/link_actions.h"
#include "app/notice_center.h"
#include "app/root_gate_model.h"
#include "app/session_route_watcher.h"
#include "fake_clock.h"
#include "recording_link_opener.h"

#include <QTest>

namespace {

// Rows of states for the tables below; a column holds the row's index (a variant of states
// is no QMetaType: it has no ordering).
struct ScreenCase {
    const char* name;
    // An empty gate or auth means that state isn't known yet; the test passes it on as a null
    // pointer.
    std::optional<AppGateState> gate;
    std::optional<AuthState> auth;
    // Fields a row doesn't name keep their defaults and are compared as well, so a stray message
    // or store link fails the row.
    RootGateModel::Choice choice;
};

// The gate decides before the session: while it is checking, a signed-in user still gets the
// splash, and maintenance, emergency and forced update cover the session in any state listed. Only
// an open gate lets the session choose.
const std::vector<ScreenCase>& screenCases() {
    const AppGateState open = AppGateOpen{};
    // Built at the first call and kept for the whole run, so the references and pointers handed
    // out stay valid.
    static const std::vector<ScreenCase> cases{
        {"checking, signed in",
         AppGateState(AppGateChecking{}),
         AuthState(AuthAuthenticated{}),
         {.screen = RootGateModel::Splash}},
        {"open, unknown", open, AuthState(AuthUnknown{}), {.screen = RootGateModel::Splash}},
        {"open, signed out",
         open,
         AuthState(AuthUnauthenticated{"انتهت الجلسة، سجّل الدخول مجدداً"}),
         {.screen = RootGateModel::Welcome, .message = "انتهت الجلسة، سجّل الدخول مجدداً"}},
        {"open, signed in", open, AuthState(AuthAuthenticated{}), {.screen = RootGateModel::Home}},
        {"open, logging out", open, AuthState(AuthLoggingOut{}), {.screen = RootGateModel::Home}},
        {"maintenance with message",
         AppGateState(AppGateMaintenance{"صيانة", true}),
         AuthState(AuthAuthenticated{}),
         {.screen = RootGateModel::Maintenance, .message = "صيانة", .retrying = true}},
        {"maintenance without message",
         AppGateState(AppGateMaintenance{std::nullopt, false}),
         AuthState(AuthUnknown{}),
         {.screen = RootGateModel::Maintenance,
          .message = "نُجري بعض أعمال الصيانة حالياً، يرجى المحاولة بعد قليل.",
          .retrying = false}},
        {"emergency",
         AppGateState(AppGateEmergency{false}),
         AuthState(AuthUnauthenticated{}),
         {.screen = RootGateModel::Emergency, .retrying = false}},
        {"force update",
         AppGateState(AppGateForceUpdate{"https://s/x"}),
         AuthState(AuthAuthenticated{}),
         {.screen = RootGateModel::ForceUpdate, .storeUrl = "https://s/x"}},
        {"nothing known yet", std::nullopt, std::nullopt, {.screen = RootGateModel::Splash}},
    };
    return cases;
}

struct RouteCase {
    const char* name;
    AuthState previous;
    AuthState next;
    // True when the change must lead back to the first route.
    bool returns;
};

// The return happens when a known session ends or begins. Leaving AuthUnknown is the start of the
// program, with nothing to go back from. A logout passes through two changes, and only the second,
// from AuthLoggingOut to AuthUnauthenticated, returns, so it happens once.
const std::vector<RouteCase>& routeCases() {
    static const std::vector<RouteCase> cases{
        {"sign-out", AuthAuthenticated{}, AuthUnauthenticated{}, true},
        {"logout finished", AuthLoggingOut{}, AuthUnauthenticated{}, true},
        {"sign-in", AuthUnauthenticated{}, AuthAuthenticated{}, true},
        {"start, restored", AuthUnknown{}, AuthAuthenticated{}, false},
        {"start, signed out", AuthUnknown{}, AuthUnauthenticated{}, false},
        {"logout begins", AuthAuthenticated{}, AuthLoggingOut{}, false},
    };
    return cases;
}

} // namespace

// The shell's decisions without any view: which screen, when to go back to the first route,
// how long a notice stays, which links open.
class TestShellRules : public QObject {
    Q_OBJECT
private slots:
    void screenChoice_data() {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(screenCases().size()); ++row)
            QTest::newRow(screenCases().at(row).name) << row;
    }
    void screenChoice() {
        QFETCH(int, row);
        const ScreenCase& c = screenCases().at(row);
        // The pointers lead into the static table, so they hold for the whole call.
        const RootGateModel::Choice chosen =
            RootGateModel::choose(c.gate ? &*c.gate : nullptr, c.auth ? &*c.auth : nullptr);
        // Comparing field by field makes a failure name the part that differs.
        QCOMPARE(chosen.screen, c.choice.screen);
        QCOMPARE(chosen.message, c.choice.message);
        QCOMPARE(chosen.retrying, c.choice.retrying);
        QCOMPARE(chosen.storeUrl, c.choice.storeUrl);
    }

    void firstRouteReturn_data() {
        QTest::addColumn<int>("row");
        for (int row = 0; row < int(routeCases().size()); ++row)
            QTest::newRow(routeCases().at(row).name) << row;
    }
    void firstRouteReturn() {
        QFETCH(int, row);
        const RouteCase& c = routeCases().at(row);
        QCOMPARE(SessionRouteWatcher::returnsToFirstRoute(c.previous, c.next), c.returns);
    }

    // A new notice replaces the one on screen and gets its own four seconds.
    void noticeReplacesAndExpires() {
        // Time moves only through advance(), so the test waits for nothing and can hit the exact
        // millisecond.
        FakeClock clock;
        NoticeCenter notices(clock);
        notices.showInfo(QStringLiteral("أولى"));
        clock.advance(std::chrono::milliseconds(3000));
        // The first notice, shown at 0 ms, would end at 4000; this one, shown at 3000, must last
        // until 7000. The checks fall at 6999 and 7000, so an old timer that still hid the notice
        // at 4000 would be caught.
        notices.showFailure(QStringLiteral("ثانية"));
        QVERIFY(notices.shown());
        QCOMPARE(notices.text(), QStringLiteral("ثانية"));
        QVERIFY(notices.failure());
        // The serial grows with each notice, so a replacement can be noticed even while shown()
        // stays true.
        QCOMPARE(notices.serial(), 2);
        clock.advance(std::chrono::milliseconds(3999));
        QVERIFY(notices.shown());
        clock.advance(std::chrono::milliseconds(1));
        QVERIFY(!notices.shown());
    }

    void forgotPasswordUrl_data() {
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("url");
        QTest::newRow("bare site") << "https://zelmora.app"
                                   << "https://zelmora.app/ar#forgot";
        // Only the scheme and host are kept; the site's own path and query are replaced.
        QTest::newRow("site with a path") << "https://zelmora.app/account?x=1"
                                          << "https://zelmora.app/ar#forgot";
        QTest::newRow("not an address") << "zelmora app"
                                        << "";
        // There is a host here, but without a scheme no link can be made.
        QTest::newRow("no scheme") << "//zelmora.app"
                                   << "";
    }
    void forgotPasswordUrl() {
        QFETCH(QString, site);
        QFETCH(QString, url);
        // An empty QUrl turns into an empty string, so "" in the table means that no link is
        // offered.
        QCOMPARE(LinkActions::forgotPasswordUrl(site).toString(), url);
    }

    // A store link that is missing, malformed or refused ends in the red notice.
    void storeLinkFailures() {
        // The test keeps its own handle on the opener to read what reached it.
        auto opener = std::make_shared<RecordingLinkOpener>();
        // The opener records a link and then reports that it couldn't be opened.
        opener->acceptAll(false);
        LinkOpener::replace(opener);
        FakeClock clock;
        NoticeCenter notices(clock);
        LinkActions links(notices);
        QVERIFY(!links.openStore(QString()));
        QVERIFY(!links.openStore(QStringLiteral("not a link")));
        // A well-formed link to a local file is turned down as well, so a store link can't open
        // something on the machine.
        QVERIFY(!links.openStore(QStringLiteral("file:///etc/passwd")));
        // The three links so far were refused before the opener was asked.
        QVERIFY(opener->opened.isEmpty());
        // This link is acceptable and does reach the opener; the failure now comes from there.
        QVERIFY(!links.openStore(QStringLiteral("https://store.example/app")));
        QCOMPARE(opener->opened.size(), 1);
        QVERIFY(notices.shown());
        QVERIFY(notices.failure());
        QCOMPARE(notices.text(), QStringLiteral("تعذّر فتح الرابط"));
        // The opener is shared by the whole process, so the recording one must not stay behind.
        LinkOpener::replace(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestShellRules)
#include "test_shell_rules.moc"
