/*
 * Runs the home and protection screens in a ViewHarness while a scripted plug-in answers for the
 * tunnel. A case sets what the plug-in will report, publishes a VPN state, then finds items by
 * object name and compares their words, colours and results. The plug-in's counters tell how often
 * it was asked for a report or a self-test. The default plug-in and the monitor's poll interval
 * are process-wide, so init sets them before the harness is built, and cleanup puts them back
 * after it is gone. Cases about the protection screen itself enter it through openScreen, which
 * connects first where needed.
 */
#include "app/protection_monitor.h"
#include "app/protection_presenter.h"
#include "app/protection_texts.h"
#include "protection_samples.h"
#include "screen_states.h"
#include "scripted_tunnel_plugin.h"
#include "view_harness.h"

#include <QAbstractItemModel>
#include <QRegularExpression>
#include <QTest>

using namespace ScreenStates;
using namespace std::chrono_literals;

// The protection row of the home screen and the protection screen over a scripted tunnel plug-in
// (the tunnel service needs root): the row in each state, the checks and the self-test as the
// screen lists them, a report read again only while the screen is on view, and a failed check
// that leaves the connection alone.
class TestProtectionScreen : public QObject {
    Q_OBJECT
private slots:
    // The plug-in becomes the default before the harness is built, so nothing in the UI can pick
    // up another one first.
    void init() {
        _plugin = new ScriptedTunnelPlugin;
        _plugin->report = ProtectionSamples::healthyReport();
        _plugin->selfTest = ProtectionSamples::selfTest();
        TunnelPlugin::setDefaultInstance(_plugin);
        // Short enough that several reads fit in the half-second waits below; cleanup restores the
        // normal interval because the monitor outlives the case.
        ProtectionMonitor::instance().setPollInterval(100ms);
        _ui = std::make_unique<ViewHarness>();
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("homeScreen"));
        // Polled until it is non-null, as the next line publishes into this holder.
        QTRY_VERIFY(_ui->servers());
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), "de-1", false));
        _ui->settle(100);
    }
    void cleanup() {
        // The harness goes first, so no screen is left that could ask for a report once the
        // default plug-in is withdrawn.
        _ui.reset();
        TunnelPlugin::setDefaultInstance(nullptr);
        ProtectionMonitor::instance().setPollInterval(ProtectionMonitor::pollInterval);
    }

    void theRowFollowsTheReport_data() {
        QTest::addColumn<bool>("connected");
        QTest::addColumn<QString>("failed"); // a check, "old" for a service without the report
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("colour");
        QTest::newRow("connected, every check good")
            << true << "" << true << ProtectionTexts::protectedWord() << "#3dbe7a";
        QTest::newRow("connected, the firewall changed")
            << true << "killSwitch" << true << ProtectionTexts::incomplete() << "#d46a6a";
        QTest::newRow("connected, DNS outside the tunnel")
            << true << "dns" << true << ProtectionTexts::incomplete() << "#d46a6a";
        // Label and colour stay empty in the rows that expect no protection row; the case returns
        // before it compares them.
        QTest::newRow("connected, an older tunnel service") << true << "old" << false << ""
                                                            << "";
        QTest::newRow("not connected") << false << "" << false << ""
                                       << "";
    }
    // The report is set before the connection is published, because on the home screen it is read
    // once, at connect, and a later change would go unseen.
    void theRowFollowsTheReport() {
        QFETCH(bool, connected);
        QFETCH(QString, failed);
        QFETCH(bool, shown);
        QFETCH(QString, label);
        QFETCH(QString, colour);
        if (failed == u"old")
            _plugin->report.reset();
        else if (!failed.isEmpty())
            _plugin->report = ProtectionSamples::reportWithFailed(failed);
        _ui->publish(_ui->vpn(), connected ? VpnState(vpnConnected(3s, 1 * kib, 1 * kib))
                                           : VpnState(VpnDisconnected{}));
        // Without a connection 0 matches at once; the wait after it gives a stray row time to
        // appear before the single check below.
        QTRY_COMPARE(_plugin->reportQueries, connected ? 1 : 0);
        _ui->settle(500);
        QQuickItem* row = _ui->find("protectionRow");
        // The item can exist while its parent is fully transparent, so being shown takes both a
        // found item and a parent opacity above 0. The null test comes first to protect the
        // dereference.
        QCOMPARE(row != nullptr && row->parentItem()->opacity() > 0, shown);
        if (!shown)
            return;
        QCOMPARE(row->property("label").toString(), label);
        // QColor::name() gives lower-case #rrggbb without alpha, so the expected colours must be
        // written the same way.
        QCOMPARE(row->property("tone").value<QColor>().name(), colour);
        QCOMPARE(row->property("iconName").toString(),
                 failed.isEmpty() ? QString("shield-check") : QString("shield-alert"));
        QCOMPARE(row->property("accessibleName").toString(),
                 "الحماية: " + label + "، اضغط لعرض التفاصيل");
        // Reported, nothing more: the connection is not touched.
        QVERIFY(_ui->vpnRequests().isEmpty());
        QCOMPARE(_ui->find("statusLabel")->property("text").toString(), QString("متصل"));
    }

    void theScreenListsEveryCheckAndRunsTheSelfTest_data() {
        QTest::addColumn<QString>("leakingProbe");
        QTest::addColumn<QString>("summary");
        QTest::newRow("nothing gets out") << "" << ProtectionTexts::selfTestClean();
        QTest::newRow("DNS gets out") << "dns" << ProtectionTexts::selfTestLeaked();
    }
    // Goes through the screen in a user's order: read the checks, move to the button by keyboard,
    // run the self-test, read the probes, leave. An empty leakingProbe stands for the run in which
    // nothing gets out.
    void theScreenListsEveryCheckAndRunsTheSelfTest() {
        QFETCH(QString, leakingProbe);
        QFETCH(QString, summary);
        _plugin->selfTest = ProtectionSamples::selfTest(leakingProbe);
        openScreen();
        // Waiting for all six lines here is what allows the comparisons below to be made once,
        // without retrying.
        QTRY_COMPARE(lines("protectionChecks"), 6);
        QCOMPARE(text("protectionCheck_0", "title"), QString("جدار الحماية"));
        QCOMPARE(text("protectionCheck_0", "resultWord"), QString("سليم"));
        QCOMPARE(text("protectionCheck_3", "detail"),
                 QString("تُطلب من 10.66.0.1 عبر النفق (systemd-resolved)"));
        QCOMPARE(text("protectionCheck_4", "resultWord"), QString("للعلم"));
        // The word is what the user reads, the result is the model's value behind it; checking
        // both catches a line whose text and state disagree.
        QCOMPARE(result(&ProtectionPresenter::checks, 0), ProtectionCheckModel::Ok);
        QCOMPARE(result(&ProtectionPresenter::checks, 4), ProtectionCheckModel::Notice);
        QVERIFY(text("protectionCheck_4", "detail").contains("198.51.100.9/32 عبر 192.168.1.1"));
        QVERIFY(text("protectionCheck_4", "detail").contains("جدار الحماية يحجب"));
        // The accessible name joins title, result word and detail into one sentence, so a screen
        // reader gets the whole line at once.
        QCOMPARE(text("protectionCheck_5", "accessibleName"),
                 QString("محرك WireGuard: سليم، النواة، آخر مصافحة مع السيرفر قبل 42 ثانية؛ "
                         "استُقبل 5.0 MB وأُرسل 625 KB"));
        // The screen's focus starts on the back control, as on every pushed screen.
        QTRY_VERIFY(
            _ui->find("protectionScreen")->findChild<QQuickItem*>("backButton")->hasActiveFocus());
        QVERIFY(_ui->find("selfTestSummary") == nullptr);

        // The keyboard reaches the button next, and Space presses it.
        QTest::keyClick(_ui->window(), Qt::Key_Tab);
        // Space goes to whatever holds the focus. Pressed before the focus has moved, it would
        // land on the back control instead.
        QTRY_VERIFY(_ui->find("selfTestButton")->hasActiveFocus());
        QTest::keyClick(_ui->window(), Qt::Key_Space);
        QTRY_COMPARE(_plugin->selfTests, 1);
        QTRY_COMPARE(lines("selfTestProbes"), 4);
        QCOMPARE(_ui->find("selfTestSummary")->property("text").toString(), summary);
        // Row of the DNS probe, used both in the item's name and as the row in the model.
        const int dns = 2;
        QCOMPARE(text(QString("selfTestProbe_%1").arg(dns), "resultWord"),
                 leakingProbe == u"dns" ? QString("خلل") : QString("سليم"));
        // A notice in both data rows: with nothing leaking, the summary is still the clean one
        // although this line is not marked good.
        QCOMPARE(text("selfTestProbe_3", "resultWord"), QString("للعلم"));
        QCOMPARE(result(&ProtectionPresenter::probes, dns),
                 leakingProbe == u"dns" ? ProtectionCheckModel::Failed : ProtectionCheckModel::Ok);

        QTest::keyClick(_ui->window(), Qt::Key_Escape);
        QTRY_COMPARE(_ui->depth(), 1);
    }

    // Read at connect, then every interval only while the screen is on view.
    void theReportIsReadAgainOnlyWhileTheScreenIsShown() {
        _ui->publish(_ui->vpn(), vpnConnected(3s, 1 * kib, 1 * kib));
        QTRY_COMPARE(_plugin->reportQueries, 1);
        QTest::qWait(500); // five intervals on the home screen
        QCOMPARE(_plugin->reportQueries, 1);

        openScreen();
        // One read came at connect, so 4 needs at least three more from the interval. The test is
        // >= because the count keeps rising between two polls and an exact value could be missed.
        QTRY_VERIFY(_plugin->reportQueries >= 4);

        QTest::keyClick(_ui->window(), Qt::Key_Escape);
        QTRY_COMPARE(_ui->depth(), 1);
        // Lets a read that was already due finish before the count is taken as the baseline.
        _ui->settle(300);
        const int afterLeaving = _plugin->reportQueries;
        QTest::qWait(500);
        QCOMPARE(_plugin->reportQueries, afterLeaving);

        // Disconnected: nothing to ask.
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        QTest::qWait(300);
        // The wait spans three intervals, and the baseline from before the disconnect must still
        // hold.
        QCOMPARE(_plugin->reportQueries, afterLeaving);
    }

    // A check that turns failed while the screen is shown shows at once, in the row too.
    void aCheckTurningFailedShowsWhileOnView() {
        openScreen();
        QTRY_COMPARE(text("protectionCheck_0", "resultWord"), QString("سليم"));
        // Nothing is pressed after this: the next interval, 100 ms at most, has to bring the new
        // report in.
        _plugin->report = ProtectionSamples::reportWithFailed("killSwitch");
        QTRY_COMPARE(text("protectionCheck_0", "resultWord"), QString("خلل"));
        QCOMPARE(result(&ProtectionPresenter::checks, 0), ProtectionCheckModel::Failed);
        QCOMPARE(text("protectionCheck_0", "detail"), QString("غيّر أحدهم قواعد جدار الحماية"));
        QTest::keyClick(_ui->window(), Qt::Key_Escape);
        QTRY_COMPARE(_ui->depth(), 1);
        // The home screen does not poll, so the row has to show the report that was read while the
        // protection screen was open.
        QTRY_COMPARE(_ui->find("protectionRow")->property("label").toString(),
                     ProtectionTexts::incomplete());
        QVERIFY(_ui->vpnRequests().isEmpty());
    }

private:
    void openScreen() {
        // A case that has already connected keeps its connection, so a read count it took is not
        // disturbed by a second connect.
        if (!std::holds_alternative<VpnConnected>(_ui->vpn()->state()))
            _ui->publish(_ui->vpn(), vpnConnected(3s, 1 * kib, 1 * kib));
        // Waits for full opacity, unlike the > 0 of the row's own case, so the click comes after
        // any fade-in.
        QTRY_VERIFY(_ui->find("protectionRow") &&
                    _ui->find("protectionRow")->parentItem()->opacity() == 1);
        _ui->click("protectionRow");
        QTRY_VERIFY(_ui->showsOnTop("protectionScreen"));
        _ui->settle();
    }
    // The lines a card shows.
    int lines(const QString& card) const {
        // A card that does not exist yet counts as 0 lines, which lets callers poll this with
        // QTRY_COMPARE.
        QQuickItem* item = _ui->find(card);
        int count = 0;
        // A std::function, as the lambda calls itself; it walks the visual children because lines
        // may sit at any depth inside the card.
        const std::function<void(QQuickItem*)> visit = [&](QQuickItem* parent) {
            for (QQuickItem* child : parent->childItems()) {
                // isVisible() also takes hidden ancestors into account, so lines in a hidden card
                // are not counted.
                if (lineName.match(child->objectName()).hasMatch() && child->isVisible())
                    ++count;
                visit(child);
            }
        };
        if (item)
            visit(item);
        return count;
    }
    // The underscore keeps the card itself out: "protectionCheck_0" matches, "protectionChecks"
    // does not.
    const QRegularExpression lineName{"^(protectionCheck|selfTestProbe)_"};
    // The line's text without the marks that keep Latin runs in their order.
    QString text(const QString& line, const char* property) const {
        // A missing line reads as an empty text, so a retried comparison waits for it to appear.
        QQuickItem* item = _ui->find(line);
        QString shown = item ? item->property(property).toString() : QString();
        // Without the isolates and word joiners that keep names whole.
        return shown.remove(QChar(0x2066)).remove(QChar(0x2069)).remove(QChar(0x2060));
    }
    // The result a line of the screen's checks or probes carries.
    ProtectionCheckModel::Result result(ProtectionCheckModel* (ProtectionPresenter::*lines)(),
                                        int row) const {
        // The protection screen must be open: the presenter is looked up among its children.
        auto* presenter = _ui->find("protectionScreen")->findChild<ProtectionPresenter*>();
        // The member pointer picks the list, checks or probes, so one helper reads both models.
        const QModelIndex line = (presenter->*lines)()->index(row);
        return line.data(ProtectionCheckModel::ResultRole).value<ProtectionCheckModel::Result>();
    }

    std::unique_ptr<ViewHarness> _ui;
    // Kept as the scripted type so cases can change its answers and read its counters; set anew by
    // init for each case.
    ScriptedTunnelPlugin* _plugin = nullptr;
};

// The class with Q_OBJECT is declared in a .cpp, so moc's output has to be included after it.
QTEST_MAIN(TestProtectionScreen)
#include "test_protection_screen.moc"
