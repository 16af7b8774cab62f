/*
 * Puts the app into its blocking gate states and checks what the user sees and can do there. A
 * test publishes a gate state through the harness, waits until the matching screen can be found by
 * name, then reads item properties and taps the one action button. Effects are read back from the
 * harness as backend requests, opened links and notices. Those counts start fresh for each data
 * row, because init builds a new harness and cleanup drops it.
 */
#include "constants.h"
#include "view_harness.h"

#include <QTest>

namespace {
// A missing item gives an empty string instead of a null dereference, so a comparison with a
// non-empty text fails normally.
QString textOf(ViewHarness& ui, const QString& name) {
    QQuickItem* item = ui.find(name);
    return item ? item->property("text").toString() : QString();
}
} // namespace

// The blocking screens: texts, retry that cannot start twice, and the store link.
class TestGateScreens : public QObject {
    Q_OBJECT
private slots:
    void init() {
        _ui = std::make_unique<ViewHarness>();
        // Signed out is what makes retryWhileBusy land on the welcome screen once the gate opens.
        _ui->publish(_ui->auth(), AuthUnauthenticated{});
    }
    void cleanup() { _ui.reset(); }

    void maintenanceTexts_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("body");
        QTest::newRow("from the backend") << "نعود خلال ساعة"
                                          << "نعود خلال ساعة";
        QTest::newRow("none") << ""
                              << "نُجري بعض أعمال الصيانة حالياً، يرجى المحاولة بعد قليل.";
    }
    void maintenanceTexts() {
        QFETCH(QString, message);
        QFETCH(QString, body);
        // The empty column of the "none" row becomes std::nullopt, so that row expects the
        // built-in sentence; the other row expects its message unchanged.
        _ui->publish(_ui->gate(),
                     AppGateMaintenance{message.isEmpty() ? std::nullopt : std::optional(message)});
        // Wait here first: the comparisons below look once and do not retry.
        QTRY_VERIFY(_ui->find("maintenanceScreen"));
        QCOMPARE(textOf(*_ui, "blockingTitle"), QStringLiteral("التطبيق تحت الصيانة"));
        QCOMPARE(textOf(*_ui, "blockingBody"), body);
        QCOMPARE(_ui->find("blockingAction")->property("label").toString(),
                 QStringLiteral("إعادة المحاولة"));
        // A blocking screen offers no way back.
        QVERIFY(!_ui->find("backButton"));
    }

    // A tap retries once; while the spinner shows, taps do nothing. The result replaces the
    // screen: emergency → maintenance swaps icon, texts and message in the same layout.
    void retryWhileBusy_data() {
        QTest::addColumn<bool>("maintenance");
        QTest::addColumn<QString>("screen");
        QTest::newRow("maintenance") << true << "maintenanceScreen";
        QTest::newRow("emergency") << false << "emergencyScreen";
    }
    void retryWhileBusy() {
        QFETCH(bool, maintenance);
        QFETCH(QString, screen);
        if (maintenance)
            _ui->publish(_ui->gate(), AppGateMaintenance{QString()});
        else
            _ui->publish(_ui->gate(), AppGateEmergency{});
        QTRY_VERIFY(_ui->find(screen));
        _ui->click("blockingAction");
        // The gate asks the backend again (which does not answer yet) and says it retries.
        QVERIFY(_ui->backend().waitForRequests(1));
        // One tap, one request. This is the baseline for the same count after the extra taps.
        QCOMPARE(_ui->requestsTo(ApiConstants::mobileConfig).size(), 1);
        QTRY_VERIFY(_ui->find("primaryButtonSpinner"));
        _ui->settle(300);
        _ui->click("blockingAction");
        _ui->click("blockingAction");
        // A request that should not happen cannot be waited for, so give a wrong one time to show
        // up before counting again.
        _ui->settle(100);
        QCOMPARE(_ui->requestsTo(ApiConstants::mobileConfig).size(), 1);

        // In the emergency row this changes the screen; in the maintenance row the screen stays
        // and only its message is new.
        _ui->publish(_ui->gate(), AppGateMaintenance{QStringLiteral("عودة قريبة")});
        QTRY_VERIFY(_ui->find("maintenanceScreen"));
        QTRY_VERIFY(_ui->find("blockingIcon_wrench"));
        QCOMPARE(textOf(*_ui, "blockingBody"), QStringLiteral("عودة قريبة"));
        // The label is back in place of the spinner, so the new state has ended the busy phase.
        QTRY_VERIFY(_ui->find("primaryButtonLabel"));
        _ui->publish(_ui->gate(), AppGateOpen{});
        QTRY_VERIFY(_ui->find("welcomeScreen"));
    }

    void emergencyTexts() {
        _ui->publish(_ui->gate(), AppGateEmergency{});
        QTRY_VERIFY(_ui->find("emergencyScreen"));
        QVERIFY(_ui->find("blockingIcon_cloud-off"));
        QCOMPARE(textOf(*_ui, "blockingTitle"), QStringLiteral("الخدمة غير متاحة مؤقتاً"));
        QCOMPARE(textOf(*_ui, "blockingBody"),
                 QStringLiteral("نُجري تحديثات حالياً، يرجى المحاولة بعد قليل."));
    }

    // "تحديث" without a store link shows the notice and opens nothing; with one, opens it and
    // the screen stays either way.
    void forceUpdate_data() {
        QTest::addColumn<QString>("storeUrl");
        QTest::addColumn<bool>("accept");
        QTest::addColumn<int>("opened");
        QTest::addColumn<bool>("notice");
        // Links would be accepted here, so the notice can come only from the missing link.
        QTest::newRow("no link") << "" << true << 0 << true;
        QTest::newRow("opened") << "https://store.example/zelmora" << true << 1 << false;
        // Still counts 1: `opened` records the attempt, and the refusal shows up as the notice.
        QTest::newRow("refused") << "https://store.example/zelmora" << false << 1 << true;
    }
    void forceUpdate() {
        QFETCH(QString, storeUrl);
        QFETCH(bool, accept);
        QFETCH(int, opened);
        QFETCH(bool, notice);
        // Must be set before the tap, which is when the link is tried.
        _ui->links().acceptAll(accept);
        _ui->publish(_ui->gate(), AppGateForceUpdate{storeUrl.isEmpty() ? std::nullopt
                                                                        : std::optional(storeUrl)});
        QTRY_VERIFY(_ui->find("forceUpdateScreen"));
        QCOMPARE(textOf(*_ui, "blockingTitle"), QStringLiteral("تحديث مطلوب"));
        _ui->click("blockingAction");
        // Checked without waiting, so the tap must have its effect before click returns.
        QCOMPARE(_ui->links().opened.size(), opened);
        QCOMPARE(_ui->notices().shown(), notice);
        if (notice) {
            QVERIFY(_ui->notices().failure());
            QCOMPARE(_ui->notices().text(), QStringLiteral("تعذّر فتح الرابط"));
        }
        QVERIFY(_ui->find("forceUpdateScreen"));
    }

private:
    // Null outside a running test row.
    std::unique_ptr<ViewHarness> _ui;
};

// Supplies main() with a GUI application, which the harness window needs. The moc include below is
// required because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(TestGateScreens)
#include "test_gate_screens.moc"
