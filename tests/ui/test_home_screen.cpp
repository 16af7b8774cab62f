/*
 * Checks how the home screen shows connection and catalogue states and what its taps ask for. init
 * brings a signed-in app to the home screen; a test then publishes states into the harness's
 * holders, reads item properties by object name and clicks. Results come back as recorded
 * connection requests, the number of catalogue loads, the current notice and the depth of the
 * screen stack. Changes that take time are polled with the QTRY macros, while things that must not
 * happen are checked after a settle.
 */
#include "screen_states.h"
#include "view_harness.h"

#include <QTest>

#include <algorithm>
#include <cmath>

using namespace ScreenStates;
using namespace std::chrono_literals;

// The home screen over scripted connection and catalogue holders: the status label table, the
// connect button's taps and pulse, the selector's forms, the statistics card and the notices.
class TestHomeScreen : public QObject {
    Q_OBJECT
private slots:
    // Runs before each data row, so request lists and load counts never carry over from one row to
    // the next.
    void init() {
        _ui = std::make_unique<ViewHarness>();
        _ui->publish(_ui->gate(), AppGateOpen{});
        _ui->publish(_ui->auth(), AuthAuthenticated{});
        QTRY_VERIFY(_ui->find("homeScreen"));
        // The catalogue holder appears with the screen, and tests publish into it straight away,
        // so it has to exist before init returns.
        QTRY_VERIFY(_ui->servers());
        _ui->settle(100);
    }
    void cleanup() { _ui.reset(); }

    // The catalogue holder is made with the screen and loaded at once.
    void loadsTheCatalogueOnArrival() {
        // This load on arrival is the baseline elsewhere: emptyCatalogue expects the count to stay
        // 1, failedCatalogueRetries expects 2.
        QTRY_COMPARE(_ui->catalogueRequests(), 1);
        QCOMPARE(title(), QStringLiteral("جاري تحميل السيرفرات..."));
    }

    void statusLabel_data() {
        // Rows wrap their value in VpnState(...) because Qt Test requires the streamed type to be
        // exactly the column's type.
        QTest::addColumn<VpnState>("state");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("colour");
        // The label is the error's own message, not a fixed text.
        QTest::newRow("error") << VpnState(VpnError{"انتهت مهلة الاتصال"}) << "انتهت مهلة الاتصال"
                               << "#d46a6a";
        QTest::newRow("disconnecting") << VpnState(VpnDisconnecting{}) << "جاري القطع..."
                                       << "#c9b46a";
        QTest::newRow("blocked") << VpnState(VpnBlocked{}) << "الإنترنت محجوب حتى تقطع الاتصال"
                                 << "#d46a6a";
        QTest::newRow("connected") << VpnState(vpnConnected(1s, 0, 0)) << "متصل"
                                   << "#3dbe7a";
        QTest::newRow("stage connecting")
            << VpnState(vpnConnecting(VpnStage::connecting)) << "جاري الاتصال..."
            << "#c9b46a";
        QTest::newRow("stage authenticating")
            << VpnState(vpnConnecting(VpnStage::authenticating)) << "جاري التحقق..."
            << "#c9b46a";
        QTest::newRow("stage preparing")
            << VpnState(vpnConnecting(VpnStage::preparing)) << "جاري تجهيز الإعدادات..."
            << "#c9b46a";
        QTest::newRow("stage reconnect")
            << VpnState(vpnConnecting(VpnStage::reconnect)) << "جاري إعادة الاتصال..."
            << "#c9b46a";
        // A stage without a text of its own falls back to the bare "جاري...".
        QTest::newRow("other stage") << VpnState(vpnConnecting(VpnStage::noResponse)) << "جاري..."
                                     << "#c9b46a";
        // A lost tunnel service outranks the normal label: this state would otherwise read "متصل"
        // in green, as in the "connected" row.
        VpnConnected connectedWithoutService = vpnConnected(5s, 0, 0);
        connectedWithoutService.serviceLost = true;
        QTest::newRow("connected, tunnel service gone")
            << VpnState(connectedWithoutService) << "خدمة النفق لا تستجيب، والإنترنت محجوب حتى تعود"
            << "#d46a6a";
        // The same override while connecting: the text and the error colour replace those of the
        // reconnect stage.
        VpnConnecting connectingWithoutService = vpnConnecting(VpnStage::reconnect);
        connectingWithoutService.serviceLost = true;
        QTest::newRow("reconnecting, tunnel service gone")
            << VpnState(connectingWithoutService)
            << "خدمة النفق لا تستجيب، والإنترنت محجوب حتى تعود"
            << "#d46a6a";
        QTest::newRow("loading") << VpnState(VpnLoading{}) << "جاري التهيئة..."
                                 << "#ad974f";
        // Initial and disconnected look the same here, though selectorFollowsTheConnection shows
        // that the selector treats them differently.
        QTest::newRow("initial") << VpnState(VpnInitial{}) << "غير متصل"
                                 << "#7a7474";
        QTest::newRow("disconnected") << VpnState(VpnDisconnected{}) << "غير متصل"
                                      << "#7a7474";
    }
    void statusLabel() {
        QFETCH(VpnState, state);
        QFETCH(QString, label);
        QFETCH(QString, colour);
        _ui->publish(_ui->vpn(), state);
        QTRY_COMPARE(_ui->find("statusLabel")->property("text").toString(), label);
        // QColor::name() gives lower-case #rrggbb, so the expected colours must be written that
        // way.
        QCOMPARE(_ui->find("statusIndicator")->property("tone").value<QColor>().name(), colour);
    }

    // While busy a tap does nothing and the pulse runs 1.4 s rounds; settled, it is back to 3 s.
    void busyIgnoresTapsAndSpeedsThePulse_data() {
        QTest::addColumn<VpnState>("state");
        QTest::newRow("loading") << VpnState(VpnLoading{});
        QTest::newRow("connecting") << VpnState(vpnConnecting(VpnStage::connecting));
        QTest::newRow("disconnecting") << VpnState(VpnDisconnecting{});
    }
    void busyIgnoresTapsAndSpeedsThePulse() {
        QFETCH(VpnState, state);
        // A server has to be selected, or the tap would be turned away for lack of one and the
        // empty request list would prove nothing about being busy.
        loadCatalogue("de-1");
        // The pointer is kept across the state changes below, so this relies on the button staying
        // the same item.
        QQuickItem* button = _ui->find("connectButton");
        QCOMPARE(button->property("pulseRound").toInt(), 3000);
        _ui->publish(_ui->vpn(), state);
        QTRY_COMPARE(button->property("pulseRound").toInt(), 1400);
        QVERIFY(_ui->find("connectSpinner"));
        _ui->click("connectButtonArea");
        // Time for a wrongly accepted tap to reach the request list.
        _ui->settle(200);
        QVERIFY(_ui->vpnRequests().isEmpty());
        // Leaving the busy state must restore both the slow pulse and the power icon.
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        QTRY_COMPARE(button->property("pulseRound").toInt(), 3000);
        QVERIFY(_ui->find("powerIcon"));
    }

    // The face shrinks to 94 % while pressed and comes back on release; the two rings run half a
    // round apart in every state.
    void pressAndRings_data() {
        QTest::addColumn<VpnState>("state");
        QTest::newRow("disconnected") << VpnState(VpnDisconnected{});
        QTest::newRow("connecting") << VpnState(vpnConnecting(VpnStage::connecting));
        QTest::newRow("connected") << VpnState(VpnConnected{});
    }
    void pressAndRings() {
        QFETCH(VpnState, state);
        _ui->publish(_ui->vpn(), state);
        _ui->settle(100);
        // Both values are read without returning to the event loop, so they belong to the same
        // moment of the animation.
        const qreal a = _ui->find("pulseRingA")->property("progress").toReal();
        const qreal b = _ui->find("pulseRingB")->property("progress").toReal();
        // Half a round apart, wrapping at 1: with a = 0.7, a + 0.5 is 1.2 and fmod leaves 0.2,
        // which b must equal up to rounding.
        QVERIFY(qAbs(std::fmod(a + 0.5, 1.0) - b) < 1e-6);
        // The rings move on (however long a frame takes on this machine).
        QTRY_VERIFY(_ui->find("pulseRingA")->property("progress").toReal() != a);

        QQuickItem* area = _ui->find("connectButtonArea");
        // Mouse events take window coordinates, so the centre of the area is mapped from the item
        // to the scene.
        const QPoint centre =
            area->mapToScene(QPointF(area->width() / 2, area->height() / 2)).toPoint();
        // Press and release are sent separately, because the shrunken face can be seen only while
        // the button is held.
        QTest::mousePress(_ui->window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_COMPARE(_ui->find("centerButton")->scale(), 0.94);
        QTest::mouseRelease(_ui->window(), Qt::LeftButton, Qt::NoModifier, centre);
        QTRY_COMPARE(_ui->find("centerButton")->scale(), 1.0);
    }

    // Connecting asks the state machine with the selected server; in VpnError too; connected,
    // a tap disconnects.
    void tapConnectsOrDisconnects_data() {
        // The call column is the request as the harness records it: "connect:" with the server
        // code, or plain "disconnect".
        QTest::addColumn<VpnState>("state");
        QTest::addColumn<QString>("call");
        QTest::newRow("initial") << VpnState(VpnInitial{}) << "connect:de-1";
        QTest::newRow("disconnected") << VpnState(VpnDisconnected{}) << "connect:de-1";
        QTest::newRow("error") << VpnState(VpnError{"تعذّر الاتصال"}) << "connect:de-1";
        QTest::newRow("connected") << VpnState(VpnConnected{}) << "disconnect";
        // Only the user's disconnect lifts a block; a connect would not be what the button says.
        QTest::newRow("blocked") << VpnState(VpnBlocked{}) << "disconnect";
    }
    void tapConnectsOrDisconnects() {
        QFETCH(VpnState, state);
        QFETCH(QString, call);
        // The selected code is the one expected in the connect rows, so de-1 here gives
        // "connect:de-1".
        loadCatalogue("de-1");
        _ui->publish(_ui->vpn(), state);
        _ui->settle(100);
        _ui->click("connectButtonArea");
        // The whole list is compared, so a different request or an additional one does not match.
        QTRY_COMPARE(_ui->vpnRequests(), QStringList{call});
    }

    // Blocked, the button is the way out: it says so, in the error colour, and does not wait.
    void blockedButtonDisconnects() {
        // No catalogue is loaded here: the way out of a block does not depend on a selected
        // server.
        _ui->publish(_ui->vpn(), VpnBlocked{});
        QQuickItem* button = _ui->find("connectButton");
        QTRY_COMPARE(button->property("name").toString(), QStringLiteral("قطع الاتصال"));
        QCOMPARE(button->property("color").value<QColor>().name(), QStringLiteral("#d46a6a"));
        QVERIFY(!button->property("loading").toBool());
        QVERIFY(!_ui->find("connectionStats"));
    }

    // A connection that cannot look names up says why under the status, and only while the
    // status is the plain "connected".
    void dnsNotice_data() {
        QTest::addColumn<VpnState>("state");
        QTest::addColumn<bool>("shown");
        VpnConnected withoutDns = vpnConnected(9s, 0, 0);
        withoutDns.withoutDns = true;
        // A copy, so withoutDns stays set and this row differs from the first only in the lost
        // service, whose message takes the place of plain "connected".
        VpnConnected serviceLost = withoutDns;
        serviceLost.serviceLost = true;
        QTest::newRow("connected without DNS") << VpnState(withoutDns) << true;
        QTest::newRow("connected with DNS") << VpnState(vpnConnected(9s, 0, 0)) << false;
        QTest::newRow("without DNS, tunnel service gone") << VpnState(serviceLost) << false;
        QTest::newRow("disconnected") << VpnState(VpnDisconnected{}) << false;
    }
    void dnsNotice() {
        QFETCH(VpnState, state);
        QFETCH(bool, shown);
        _ui->publish(_ui->vpn(), state);
        // Most rows expect no notice, which would also hold before the screen had reacted, so let
        // it react first.
        _ui->settle(100);
        QQuickItem* notice = _ui->find("dnsNotice"); // visible ones only
        QCOMPARE(notice != nullptr, shown);
        if (shown)
            QCOMPARE(
                notice->property("text").toString(),
                QStringLiteral("السيرفر بلا DNS فلن تُفتح المواقع، حدّد خوادم DNS من الإعدادات"));
    }

    // Without a selected server the state machine is never asked; the gold notice says why.
    void connectWithoutServer_data() {
        // Names the catalogue state to publish; the test body turns it into the real one. All
        // three leave nothing selected.
        QTest::addColumn<QString>("servers");
        QTest::newRow("loading") << "loading";
        QTest::newRow("failed") << "failed";
        QTest::newRow("empty") << "empty";
    }
    void connectWithoutServer() {
        QFETCH(QString, servers);
        if (servers == u"loading")
            _ui->publish(_ui->servers(), ServersLoading{});
        else if (servers == u"failed")
            _ui->publish(_ui->servers(), ServersFailure{"تعذّر الاتصال بالخادم"});
        else
            _ui->publish(_ui->servers(), serversLoaded({}, {}, false));
        // With a server selected this state would connect, so the missing request comes from the
        // catalogue alone.
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        _ui->click("connectButtonArea");
        QTRY_VERIFY(_ui->notices().shown());
        QCOMPARE(_ui->notices().text(), QStringLiteral("اختر سيرفراً أولاً"));
        // A hint rather than an error, hence not the failure style.
        QVERIFY(!_ui->notices().failure());
        QVERIFY(_ui->vpnRequests().isEmpty());
    }

    // The selector can be used only while disconnected; otherwise it is dimmed to 60 %.
    void selectorFollowsTheConnection_data() {
        QTest::addColumn<VpnState>("state");
        QTest::addColumn<bool>("tappable");
        QTest::newRow("disconnected") << VpnState(VpnDisconnected{}) << true;
        QTest::newRow("connected") << VpnState(VpnConnected{}) << false;
        // The connect button accepts taps in the initial and error states, but the selector does
        // not: only Disconnected opens the list.
        QTest::newRow("initial") << VpnState(VpnInitial{}) << false;
        QTest::newRow("error") << VpnState(VpnError{"x"}) << false;
        QTest::newRow("blocked") << VpnState(VpnBlocked{}) << false;
    }
    void selectorFollowsTheConnection() {
        QFETCH(VpnState, state);
        QFETCH(bool, tappable);
        loadCatalogue("de-1");
        _ui->publish(_ui->vpn(), state);
        // Polled, since the opacity may take a moment to reach its value.
        QTRY_COMPARE(_ui->find("serverSelector")->opacity(), tappable ? 1.0 : 0.6);
        // The selected server stays readable in every row, dimmed or not.
        QCOMPARE(title(), QStringLiteral("ألمانيا - فرانكفورت"));
        QCOMPARE(_ui->find("selectorSubtitle")->property("text").toString(),
                 QStringLiteral("Frankfurt 1"));
        QCOMPARE(_ui->find("selectorFlag")->property("text").toString(), QStringLiteral("🇩🇪"));
        _ui->click("serverSelector");
        // Depth 1 is the home screen alone and 2 has the server list on top. Where 1 is expected
        // this passes at once, so the check is repeated after a settle to catch a list that opens
        // late.
        QTRY_COMPARE(_ui->depth(), tappable ? 2 : 1);
        _ui->settle(400);
        QCOMPARE(_ui->depth(), tappable ? 2 : 1);
        if (tappable)
            QVERIFY(_ui->showsOnTop("serversScreen"));
    }

    // A failed catalogue stays fully opaque and a tap reloads it.
    void failedCatalogueRetries() {
        _ui->publish(_ui->servers(), ServersFailure{"تعذّر الاتصال بالخادم"});
        // Connected would dim a loaded selector to 0.6, so the full opacity below shows that a
        // failed catalogue outranks the connection state.
        _ui->publish(_ui->vpn(), VpnConnected{});
        QTRY_COMPARE(title(), QStringLiteral("تعذّر تحميل السيرفرات"));
        QCOMPARE(_ui->find("selectorSubtitle")->property("text").toString(),
                 QStringLiteral("تعذّر الاتصال بالخادم"));
        QVERIFY(_ui->find("selectorRetryIcon"));
        QTRY_COMPARE(_ui->find("serverSelector")->opacity(), 1.0);
        _ui->click("serverSelector");
        // The load on arrival plus this retry.
        QTRY_COMPARE(_ui->catalogueRequests(), 2);
        // The tap reloads and does not open the server list as well.
        QCOMPARE(_ui->depth(), 1);
    }

    // An empty catalogue: the globe, the support hint, no tap.
    void emptyCatalogue() {
        _ui->publish(_ui->servers(), serversLoaded({}, {}, false));
        // Disconnected is the state in which a filled selector can be tapped, so the dimming and
        // the dead tap come from the empty list.
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        QTRY_COMPARE(_ui->find("selectorFlag")->property("text").toString(), QStringLiteral("🌐"));
        QCOMPARE(title(), QStringLiteral("لا توجد سيرفرات متاحة"));
        QCOMPARE(_ui->find("selectorSubtitle")->property("text").toString(),
                 QStringLiteral("تواصل مع الدعم"));
        QTRY_COMPARE(_ui->find("serverSelector")->opacity(), 0.6);
        _ui->click("serverSelector");
        _ui->settle(300);
        QCOMPARE(_ui->depth(), 1);
        // Still only the load on arrival: unlike a failed catalogue, an empty one is not reloaded
        // by a tap.
        QCOMPARE(_ui->catalogueRequests(), 1);
    }

    // The statistics card comes with the connection and fades away after it.
    void statisticsFollowTheConnection() {
        QVERIFY(!_ui->find("connectionStats"));
        // Chosen to cover the formats: 65 s reads 00:01:05, a whole amount shows no decimals (12
        // MB) and a fractional one shows its tenth (1.1 MB).
        _ui->publish(_ui->vpn(), vpnConnected(65s, 12 * mib, qint64(1.1 * mib)));
        QTRY_VERIFY(_ui->find("connectionStats"));
        QQuickItem* stats = _ui->find("connectionStats");
        // The opacity belongs to the card's parent. Wait for 1.0 before recording, or steps of the
        // fade-in could pass for the fade-out.
        QTRY_COMPARE(stats->parentItem()->opacity(), 1.0);
        QCOMPARE(_ui->find("statDuration")->property("value").toString(),
                 QStringLiteral("00:01:05"));
        QCOMPARE(_ui->find("statDownload")->property("value").toString(), QStringLiteral("12 MB"));
        QCOMPARE(_ui->find("statUpload")->property("value").toString(), QStringLiteral("1.1 MB"));
        // A fade, not a cut: the card passes through values between shown and gone. Every step is
        // recorded, so how many frames this machine manages does not matter.
        QList<qreal> steps;
        // With `stats` as context object, the connection ends when that item is destroyed.
        QObject::connect(stats->parentItem(), &QQuickItem::opacityChanged, stats,
                         [&steps, card = stats->parentItem()] { steps << card->opacity(); });
        _ui->publish(_ui->vpn(), VpnDisconnecting{});
        QTRY_VERIFY(!_ui->find("connectionStats"));
        // A cut would record only 0.0; one value strictly between 0 and 1 is enough to prove a
        // fade.
        QVERIFY(
            std::any_of(steps.begin(), steps.end(), [](qreal o) { return o > 0.0 && o < 1.0; }));
    }

    // Every VpnError becomes a red notice, even one followed at once by its resting state, and
    // a second one replaces the first.
    void errorsReplaceTheNotice() {
        // Puts an ordinary notice up first, so the error has something to replace.
        _ui->notices().showInfo("معلومة");
        _ui->publish(_ui->vpn(), VpnError{"انتهت مهلة الاتصال"});
        // Published with no event loop turn in between. The error must be picked up as it is
        // published, since whoever reads the state later finds only Disconnected.
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        QVERIFY(_ui->notices().shown());
        QVERIFY(_ui->notices().failure());
        QCOMPARE(_ui->notices().text(), QStringLiteral("انتهت مهلة الاتصال"));
        const int serial = _ui->notices().serial();
        _ui->publish(_ui->vpn(), VpnError{"تعذّر إنشاء المفتاح"});
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        QCOMPARE(_ui->notices().text(), QStringLiteral("تعذّر إنشاء المفتاح"));
        // Exactly one more: the second error counts as a new notice, and the resting state after
        // it adds none.
        QCOMPARE(_ui->notices().serial(), serial + 1);
    }

    // A pick on the server list is what the home screen shows on return.
    void pickShowsOnReturn() {
        loadCatalogue("de-1");
        _ui->publish(_ui->vpn(), VpnDisconnected{});
        _ui->settle(300);
        _ui->click("serverSelector");
        QTRY_VERIFY(_ui->showsOnTop("serversScreen"));
        // Let the list come to rest before tapping a tile in it.
        _ui->settle();
        _ui->click("serverTile_tr-1");
        // Picking a server closes the list by itself.
        QTRY_COMPARE(_ui->depth(), 1);
        // get_if gives null for any other catalogue state; the expression below then yields an
        // empty string, so the comparison fails instead of dereferencing null.
        const auto* loaded = std::get_if<ServersLoaded>(&_ui->servers()->state());
        QCOMPARE(loaded && loaded->selected ? loaded->selected->code : QString(), "tr-1");
        QTRY_COMPARE(title(), QStringLiteral("تركيا - إسطنبول"));
        _ui->settle();
        _ui->click("connectButtonArea");
        // The new pick reaches the connect request too, not just the title.
        QTRY_COMPARE(_ui->vpnRequests(), QStringList{"connect:tr-1"});
    }

    void topBarOpensProfileAndAbout_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<QString>("screen");
        QTest::newRow("profile") << "profileButton"
                                 << "profileScreen";
        QTest::newRow("about") << "aboutButton"
                               << "aboutScreen";
    }
    void topBarOpensProfileAndAbout() {
        QFETCH(QString, button);
        QFETCH(QString, screen);
        _ui->click(button);
        QTRY_VERIFY(_ui->showsOnTop(screen));
        // A single screen was pushed on top of home.
        QCOMPARE(_ui->depth(), 2);
    }

private:
    // Looks the item up anew on each call, so QTRY_COMPARE can poll it while the text changes.
    QString title() const { return _ui->find("selectorTitle")->property("text").toString(); }
    // `selected` is a server code from the sample catalogue, such as "de-1".
    void loadCatalogue(const QString& selected) {
        _ui->publish(_ui->servers(), serversLoaded(sampleCatalogue(), selected, false));
    }

    // Created in init and released in cleanup, so the helpers above work only inside a test.
    std::unique_ptr<ViewHarness> _ui;
};

// Supplies main() with a GUI application, needed for the window that receives the mouse events.
QTEST_MAIN(TestHomeScreen)
#include "test_home_screen.moc"
