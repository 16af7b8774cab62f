#include "app/link_actions.h"
#include "app/notice_center.h"
#include "app/root_gate_model.h"
#include "app/session_route_watcher.h"
#include "fake_clock.h"
#include "recording_link_opener.h"

#include <QTest>

namespace {
QVariantMap state(const QString& kind, QVariantMap fields = {}) {
    fields.insert(QStringLiteral("kind"), kind);
    return fields;
}

} // namespace

// The shell's decisions without any view: which screen, when to go back to the first route,
// how long a notice stays, which links open.
class TestShellRules : public QObject {
    Q_OBJECT
private slots:
    void screenChoice_data() {
        QTest::addColumn<QVariantMap>("gate");
        QTest::addColumn<QVariantMap>("auth");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QVariantMap>("properties");
        const auto open = state("AppGateOpen");
        QTest::newRow("checking, signed in")
            << state("AppGateChecking") << state("AuthAuthenticated") << "splash" << QVariantMap{};
        QTest::newRow("open, unknown") << open << state("AuthUnknown") << "splash" << QVariantMap{};
        QTest::newRow("open, signed out")
            << open << state("AuthUnauthenticated", {{"message", "انتهت الجلسة، سجّل الدخول مجدداً"}})
            << "welcome" << QVariantMap{{"message", "انتهت الجلسة، سجّل الدخول مجدداً"}};
        QTest::newRow("open, signed in")
            << open << state("AuthAuthenticated") << "home" << QVariantMap{};
        QTest::newRow("open, logging out")
            << open << state("AuthLoggingOut") << "home" << QVariantMap{};
        QTest::newRow("maintenance with message")
            << state("AppGateMaintenance",
                     {{"hasMessage", true}, {"message", "صيانة"}, {"retrying", true}})
            << state("AuthAuthenticated") << "maintenance"
            << QVariantMap{{"message", "صيانة"}, {"retrying", true}};
        QTest::newRow("maintenance without message")
            << state("AppGateMaintenance",
                     {{"hasMessage", false}, {"message", ""}, {"retrying", false}})
            << state("AuthUnknown") << "maintenance"
            << QVariantMap{{"message", "نُجري بعض أعمال الصيانة حالياً، يرجى المحاولة بعد قليل."},
                           {"retrying", false}};
        QTest::newRow("emergency")
            << state("AppGateEmergency", {{"retrying", false}}) << state("AuthUnauthenticated")
            << "emergency" << QVariantMap{{"retrying", false}};
        QTest::newRow("force update") << state("AppGateForceUpdate", {{"storeUrl", "https://s/x"}})
                                      << state("AuthAuthenticated") << "forceUpdate"
                                      << QVariantMap{{"storeUrl", "https://s/x"}};
        QTest::newRow("nothing known yet")
            << QVariantMap{} << QVariantMap{} << "splash" << QVariantMap{};
    }
    void screenChoice() {
        QFETCH(QVariantMap, gate);
        QFETCH(QVariantMap, auth);
        QFETCH(QString, screen);
        QFETCH(QVariantMap, properties);
        const auto [chosen, given] = RootGateModel::choose(gate, auth);
        QCOMPARE(chosen, screen);
        QCOMPARE(given, properties);
    }

    void firstRouteReturn_data() {
        QTest::addColumn<QString>("previous");
        QTest::addColumn<QString>("next");
        QTest::addColumn<bool>("returns");
        QTest::newRow("sign-out") << "AuthAuthenticated"
                                  << "AuthUnauthenticated" << true;
        QTest::newRow("logout finished") << "AuthLoggingOut"
                                         << "AuthUnauthenticated" << true;
        QTest::newRow("sign-in") << "AuthUnauthenticated"
                                 << "AuthAuthenticated" << true;
        QTest::newRow("start, restored") << "AuthUnknown"
                                         << "AuthAuthenticated" << false;
        QTest::newRow("start, signed out") << "AuthUnknown"
                                           << "AuthUnauthenticated" << false;
        QTest::newRow("logout begins") << "AuthAuthenticated"
                                       << "AuthLoggingOut" << false;
    }
    void firstRouteReturn() {
        QFETCH(QString, previous);
        QFETCH(QString, next);
        QFETCH(bool, returns);
        QCOMPARE(SessionRouteWatcher::returnsToFirstRoute(previous, next), returns);
    }

    // A new notice replaces the one on screen and gets its own four seconds.
    void noticeReplacesAndExpires() {
        FakeClock clock;
        NoticeCenter notices(clock);
        notices.showInfo(QStringLiteral("أولى"));
        clock.advance(std::chrono::milliseconds(3000));
        notices.showFailure(QStringLiteral("ثانية"));
        QVERIFY(notices.shown());
        QCOMPARE(notices.text(), QStringLiteral("ثانية"));
        QVERIFY(notices.failure());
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
        QTest::newRow("site with a path") << "https://zelmora.app/account?x=1"
                                          << "https://zelmora.app/ar#forgot";
        QTest::newRow("not an address") << "zelmora app"
                                        << "";
        QTest::newRow("no scheme") << "//zelmora.app"
                                   << "";
    }
    void forgotPasswordUrl() {
        QFETCH(QString, site);
        QFETCH(QString, url);
        QCOMPARE(LinkActions::forgotPasswordUrl(site).toString(), url);
    }

    // A store link that is missing, malformed or refused ends in the red notice.
    void storeLinkFailures() {
        auto opener = std::make_shared<RecordingLinkOpener>();
        opener->acceptAll(false);
        LinkOpener::replace(opener);
        FakeClock clock;
        NoticeCenter notices(clock);
        LinkActions links(notices);
        QVERIFY(!links.openStore(QString()));
        QVERIFY(!links.openStore(QStringLiteral("not a link")));
        QVERIFY(!links.openStore(QStringLiteral("file:///etc/passwd")));
        QVERIFY(opener->opened.isEmpty());
        QVERIFY(!links.openStore(QStringLiteral("https://store.example/app")));
        QCOMPARE(opener->opened.size(), 1);
        QVERIFY(notices.shown());
        QVERIFY(notices.failure());
        QCOMPARE(notices.text(), QStringLiteral("تعذّر فتح الرابط"));
        LinkOpener::replace(nullptr);
    }
};

QTEST_GUILESS_MAIN(TestShellRules)
#include "test_shell_rules.moc"
