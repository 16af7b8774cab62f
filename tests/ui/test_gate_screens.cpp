/*
 * Publishes gate states by name on a scripted holder, then finds the QML items by object name and
 * checks their texts, the recorded calls and the page that follows. Each test function or data row
 * gets its own harness with a signed-out user, so call lists start fresh and an opened gate leads
 * to the welcome screen. Waiting checks come first, because a screen appears some time after its
 * state is published; the plain comparisons after them rely on that screen being there.
 */
#include "view_harness.h"

#include <QTest>

namespace {
// An item that isn't found gives a null string, so a comparison with an expected text fails with a
// readable message instead of dereferencing null.
QString textOf(ViewHarness& ui, const QString& name) {
    QQuickItem* item = ui.find(name);
    return item ? item->property("text").toString() : QString();
}
} // namespace

// The blocking screens: texts, retry that cannot start twice, and the store link.
class TestGateScreens : public QObject {
    Q_OBJECT
private slots:
    // Qt Test runs this before every data row, not once per function, so no row sees the gate
    // state or calls of the one before.
    void init() {
        _ui = std::make_unique<ViewHarness>();
        _ui->auth()->publish("AuthUnauthenticated");
    }
    void cleanup() { _ui.reset(); }

    void maintenanceTexts_data() {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("body");
        QTest::newRow("from the backend") << "نعود خلال ساعة"
                                          << "نعود خلال ساعة";
        // With an empty message the body has to come from the screen's own fallback text.
        QTest::newRow("none") << ""
                              << "نُجري بعض أعمال الصيانة حالياً، يرجى المحاولة بعد قليل.";
    }
    void maintenanceTexts() {
        QFETCH(QString, message);
        QFETCH(QString, body);
        // `hasMessage` is derived from the message so that the two cannot disagree: "" publishes
        // false, the backend's text publishes true.
        _ui->gate()->publish(
            "AppGateMaintenance",
            {{"hasMessage", !message.isEmpty()}, {"message", message}, {"retrying", false}});
        QTRY_VERIFY(_ui->find("maintenanceScreen"));
        QCOMPARE(textOf(*_ui, "blockingTitle"), QStringLiteral("التطبيق تحت الصيانة"));
        QCOMPARE(textOf(*_ui, "blockingBody"), body);
        QCOMPARE(_ui->find("blockingAction")->property("label").toString(),
                 QStringLiteral("إعادة المحاولة"));
        QVERIFY(!_ui->find("backButton"));
    }

    // A tap retries once; while the spinner shows, taps do nothing. The result replaces the
    // screen: emergency → maintenance swaps icon, texts and message in the same layout.
    void retryWhileBusy_data() {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("screen");
        QTest::newRow("maintenance") << "AppGateMaintenance"
                                     << "maintenanceScreen";
        QTest::newRow("emergency") << "AppGateEmergency"
                                   << "emergencyScreen";
    }
    void retryWhileBusy() {
        QFETCH(QString, kind);
        QFETCH(QString, screen);
        _ui->gate()->publish(kind, {{"retrying", false}, {"message", ""}});
        QTRY_VERIFY(_ui->find(screen));
        _ui->click("blockingAction");
        // The whole list is compared, so a second retry or a different command would fail as well.
        QCOMPARE(_ui->gate()->calls, QStringList({"requestRetry"}));
        QTRY_VERIFY(_ui->find("primaryButtonSpinner"));
        // The extra taps come after a pause, with the spinner already up. The list is never
        // cleared, so finding the same single entry afterwards shows that neither tap was passed
        // on.
        _ui->settle(300);
        _ui->click("blockingAction");
        _ui->click("blockingAction");
        QCOMPARE(_ui->gate()->calls, QStringList({"requestRetry"}));

        // In the maintenance row the screen stays the same and just the message changes; in the
        // emergency row the screen and icon change too, hence the separate wait for the wrench.
        _ui->gate()->publish("AppGateMaintenance",
                             {{"retrying", false}, {"message", "عودة قريبة"}});
        QTRY_VERIFY(_ui->find("maintenanceScreen"));
        QTRY_VERIFY(_ui->find("blockingIcon_wrench"));
        QCOMPARE(textOf(*_ui, "blockingBody"), QStringLiteral("عودة قريبة"));
        // The label coming back in place of the spinner marks the end of the busy state.
        QTRY_VERIFY(_ui->find("primaryButtonLabel"));
        _ui->gate()->publish("AppGateOpen");
        QTRY_VERIFY(_ui->find("welcomeScreen"));
    }

    void emergencyTexts() {
        _ui->gate()->publish("AppGateEmergency", {{"retrying", false}});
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
        // Links are accepted here, so the notice can come just from the missing address and not
        // from a refusal.
        QTest::newRow("no link") << "" << true << 0 << true;
        QTest::newRow("opened") << "https://store.example/zelmora" << true << 1 << false;
        // `opened` counts attempts, not successes: a refused link is still recorded once, and the
        // notice follows.
        QTest::newRow("refused") << "https://store.example/zelmora" << false << 1 << true;
    }
    void forceUpdate() {
        QFETCH(QString, storeUrl);
        QFETCH(bool, accept);
        QFETCH(int, opened);
        QFETCH(bool, notice);
        // The answer has to be set before the tap, which is when the link is opened.
        _ui->links().acceptAll(accept);
        _ui->gate()->publish("AppGateForceUpdate", {{"storeUrl", storeUrl}});
        QTRY_VERIFY(_ui->find("forceUpdateScreen"));
        QCOMPARE(textOf(*_ui, "blockingTitle"), QStringLiteral("تحديث مطلوب"));
        _ui->click("blockingAction");
        QCOMPARE(_ui->links().opened.size(), opened);
        QCOMPARE(_ui->notices().shown(), notice);
        if (notice) {
            QVERIFY(_ui->notices().failure());
            QCOMPARE(_ui->notices().text(), QStringLiteral("تعذّر فتح الرابط"));
        }
        QVERIFY(_ui->find("forceUpdateScreen"));
    }

private:
    std::unique_ptr<ViewHarness> _ui;
};

QTEST_MAIN(TestGateScreens)
#include "test_gate_screens.moc"
