/*
 * Runs VpnService against a scripted plug-in and a fake clock. Stage and traffic reports enter at
 * the plug-in, pass through the service and end in callbacks whose calls are recorded. Connecting
 * arms a 15 second wait, during which a plug-in's "connected" is passed on as connecting until
 * bytes are received; if none arrive, the service stops the tunnel and reports noResponse. Further
 * tests cover hiding keys in logged configs, reading loosely typed traffic maps, and the Windows
 * service's removal of a leftover config file.
 */
#include "fake_clock.h"
#include "log_capture.h"
#include "scripted_tunnel_plugin.h"
#include "services/vpn_service.h"
#include "services/windows/windows_vpn_service.h"
#include "task_runner.h"

#include <QFile>
#include <QTest>

#include <QCoro/QCoroTask>

using namespace std::chrono_literals;

// Lets VpnStage be used as a column type in the data tables.
Q_DECLARE_METATYPE(VpnStage)

namespace {

// The tests on hidden keys search for the PrivateKey and PresharedKey values as literal text.
// Change a key here and it must be changed there too, or those checks would pass without testing
// anything.
const QString config = QStringLiteral("[Interface]\n"
                                      "PrivateKey = cHFdakQ8QJ1xRTtvghFfaHU=\n"
                                      "Address = 10.8.0.2/32\n"
                                      "[Peer]\n"
                                      "PublicKey = cHVibGljLWtleQ==\n"
                                      "PresharedKey = cHJlLXNoYXJlZC1rZXk=\n"
                                      "Endpoint = 192.0.2.1:51820\n");

// A service over a scripted plug-in with a fake clock; records what reaches the callbacks.
// The probe has no host to go to here: HttpClientSettings without a base address.
template <typename Service = VpnService> struct Rig {
    // The clock and plug-in are handed to the service, so they must be declared before it; they
    // are then also destroyed after it.
    FakeClock clock;
    ScriptedTunnelPlugin plugin;
    Service service{&plugin, clock, HttpClientSettings{}};
    QList<VpnStage> stages;
    QList<VpnTrafficStats> traffic;

    Rig() {
        // Both callbacks capture this, so a Rig must stay where it was built and not be copied or
        // moved. Initialising here means a test starts with its subscriptions in place.
        runTask(service.initialize([this](VpnStage s) { stages.append(s); },
                                   [this](const VpnTrafficStats& t) { traffic.append(t); }));
    }
    void connect() { runTask(service.connect(QStringLiteral("192.0.2.1:51820"), config)); }
    bool isTunnelUp() { return runTask(service.isTunnelUp()); }
};

} // namespace

class TestVpnService : public QObject {
    Q_OBJECT
private slots:
    void initializeHandsOverTheNames() {
        Rig rig;
        QCOMPARE(rig.plugin.initializeCalls.size(), 1);
        QCOMPARE(rig.plugin.initializeCalls[0][0], QStringLiteral("zelmora_wg"));
        QCOMPARE(rig.plugin.initializeCalls[0][2], QStringLiteral("Zelmora VPN"));
        // The plug-in may send the stage name with a "VpnStage." prefix; it is understood just
        // like the bare names used in other tests.
        rig.plugin.reportStage(QStringLiteral("VpnStage.noConnection"));
        QCOMPARE(rig.stages, QList<VpnStage>{VpnStage::noConnection});
    }

    // A plug-in whose service was not up yet initialises itself on its next request; its reports
    // from then on must arrive although the first initialisation failed.
    void initializeFailureStillFollowsTheReports() {
        // Rig cannot be used here: its constructor already initialises, before a test could tell
        // the plug-in to fail.
        FakeClock clock;
        ScriptedTunnelPlugin plugin;
        plugin.failInitialize = QStringLiteral("engine missing");
        VpnService service(&plugin, clock, HttpClientSettings{});
        int reports = 0;
        QVERIFY_THROWS_EXCEPTION(
            TunnelPluginError,
            runTask(service.initialize([&](VpnStage) { ++reports; }, [&](auto&) { ++reports; })));
        plugin.reportStage(QStringLiteral("connected"));
        plugin.reportTraffic(10);
        // One stage report and one traffic report make two. No connect came before them, so no
        // wait holds either of them back.
        QCOMPARE(reports, 2);
    }

    void connectStartsWithTheWholeConfigAndArmsTheWait() {
        Rig rig;
        rig.connect();
        QCOMPARE(rig.plugin.starts.size(), 1);
        QCOMPARE(rig.plugin.starts[0].serverAddress, QStringLiteral("192.0.2.1:51820"));
        // The plug-in needs the real keys, so the config must arrive unchanged; hiding them is for
        // the log alone.
        QCOMPARE(rig.plugin.starts[0].config, config);
        QVERIFY(rig.service.isHandshakeArmed());
        QCOMPARE(rig.clock.activeIntervals(), std::vector<std::chrono::milliseconds>{15s});
    }

    // Plug-in "connected" after 2 s, then only empty traffic: the state machine sees
    // `connecting`, no traffic, and after 15 s the tunnel is stopped with `noResponse`.
    void silentServerEndsInNoResponse() {
        Rig rig;
        rig.connect();
        rig.clock.advance(2s);
        rig.plugin.reportStage(QStringLiteral("connected"));
        QVERIFY(!rig.isTunnelUp()); // the plug-in says connected, the server has not answered
        // While the wait runs the service answers from its own state. Asking the plug-in would
        // bring back its early "connected".
        QCOMPARE(rig.plugin.stageQueries, 0);
        for (int second = 0; second < 12; ++second) {
            // The first number is bytes received and stays 0, while the bytes sent keep growing.
            // Sending proves nothing about the server, so these reports must neither end the wait
            // nor reach the traffic callback.
            rig.plugin.reportTraffic(0, 148 * second);
            rig.clock.advance(1s);
        }
        // 2 s plus twelve steps of 1 s make 14 s, one second short of the limit, so nothing has
        // been stopped yet. The next advance reaches 15 s.
        QCOMPARE(rig.stages, QList<VpnStage>{VpnStage::connecting});
        QVERIFY(rig.traffic.isEmpty());
        QCOMPARE(rig.plugin.stops, 0);
        rig.clock.advance(1s);
        QCOMPARE(rig.plugin.stops, 1);
        QCOMPARE(rig.stages, (QList<VpnStage>{VpnStage::connecting, VpnStage::noResponse}));
        QVERIFY(!rig.service.isHandshakeArmed());
    }

    void firstReceivedBytesAnnounceConnected() {
        Rig rig;
        rig.connect();
        rig.plugin.reportStage(QStringLiteral("connected"));
        // Nothing received yet, so this report is held back and the stage stays at connecting.
        rig.plugin.reportTraffic(0, 92);
        // A single received byte is enough. It ends the wait, announces connected, and the same
        // report is also passed on, with "0:0:2" read as 2 s.
        rig.plugin.reportTraffic(1, 184, 1, 92, QStringLiteral("0:0:2"));
        QCOMPARE(rig.stages, (QList<VpnStage>{VpnStage::connecting, VpnStage::connected}));
        QCOMPARE(rig.traffic.size(), 1);
        QCOMPARE(rig.traffic[0], (VpnTrafficStats{1, 184, 1, 92, 2s}));
        QVERIFY(!rig.service.isHandshakeArmed());
        QVERIFY(rig.isTunnelUp());
        // Goes beyond the 15 s limit to show that the ended wait leaves no timer behind that would
        // stop a working tunnel.
        rig.clock.advance(20s);
        QCOMPARE(rig.plugin.stops, 0);
        rig.plugin.reportTraffic(0, 0); // after the wait every report is passed on
        QCOMPARE(rig.traffic.size(), 2);
    }

    // These raw stages arrive while the wait is running. Disconnected, error and denied settle the
    // matter and end it; the others leave it armed. "connected" is the one whose reported stage
    // differs from the raw one.
    void whatEndsTheWait_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<bool>("ends");
        QTest::addColumn<VpnStage>("reported");
        QTest::newRow("disconnected") << "disconnected" << true << VpnStage::disconnected;
        QTest::newRow("error") << "error" << true << VpnStage::error;
        QTest::newRow("denied") << "denied" << true << VpnStage::denied;
        QTest::newRow("noConnection") << "noConnection" << false << VpnStage::noConnection;
        QTest::newRow("connected") << "connected" << false << VpnStage::connecting;
        QTest::newRow("reconnect") << "reconnect" << false << VpnStage::reconnect;
        // A name that is not recognised maps to unknown and is reported, but it does not end the
        // wait.
        QTest::newRow("unknown") << "what" << false << VpnStage::unknown;
    }
    void whatEndsTheWait() {
        QFETCH(QString, raw);
        QFETCH(bool, ends);
        QFETCH(VpnStage, reported);
        Rig rig;
        rig.connect();
        rig.plugin.reportStage(raw);
        QCOMPARE(rig.stages, QList<VpnStage>{reported});
        QCOMPARE(rig.service.isHandshakeArmed(), !ends);
        // Checks the flag against behaviour: a wait still armed must now produce noResponse, and
        // an ended one must stay silent.
        rig.clock.advance(15s);
        QCOMPARE(rig.stages.contains(VpnStage::noResponse), !ends);
    }

    void refusedStartEndsTheWaitAndFails() {
        Rig rig;
        rig.plugin.failStart = QStringLiteral("service not installed");
        QVERIFY_THROWS_EXCEPTION(TunnelPluginError, rig.connect());
        QVERIFY(!rig.service.isHandshakeArmed());
        // If the failed start left its wait armed, this would report noResponse and call stop for
        // a tunnel that never started.
        rig.clock.advance(15s);
        QVERIFY(rig.stages.isEmpty());
        QCOMPARE(rig.plugin.stops, 0);
    }

    void disconnectEndsTheWaitAndPassesFailuresOn() {
        Rig rig;
        rig.connect();
        runTask(rig.service.disconnect());
        QVERIFY(!rig.service.isHandshakeArmed());
        QCOMPARE(rig.plugin.stops, 1);
        // Set only after the first disconnect has succeeded, so the second one meets the failure.
        // The wait is already over, and the error goes to the caller.
        rig.plugin.failStop = QStringLiteral("busy");
        QVERIFY_THROWS_EXCEPTION(TunnelPluginError, runTask(rig.service.disconnect()));
    }

    void timeoutReportsNoResponseEvenWhenStopFails() {
        Rig rig;
        // The stop made by the timeout has no caller to receive an error, so its failure must not
        // keep noResponse from being reported. An explicit disconnect, by contrast, throws.
        rig.plugin.failStop = QStringLiteral("busy");
        rig.connect();
        rig.clock.advance(15s);
        QCOMPARE(rig.stages, QList<VpnStage>{VpnStage::noResponse});
    }

    // A second connect re-arms one wait; it does not add a second one.
    void reconnectKeepsOneWait() {
        Rig rig;
        rig.connect();
        rig.clock.advance(10s);
        rig.connect();
        QCOMPARE(rig.clock.activeIntervals().size(), 1u);
        // The clock is now at 20 s. The first wait would have ended at 15 s, but the second
        // connect at 10 s moved the end to 25 s, which the last 5 s reach.
        rig.clock.advance(10s);
        QVERIFY(rig.stages.isEmpty());
        rig.clock.advance(5s);
        QCOMPARE(rig.stages, QList<VpnStage>{VpnStage::noResponse});
    }

    void isTunnelUpAsksThePlugin() {
        Rig rig;
        QVERIFY(!rig.isTunnelUp());
        rig.plugin.stage = QStringLiteral("connected");
        QVERIFY(rig.isTunnelUp());
        // The scripted stage is still "connected", but a query that fails counts as not up and is
        // not thrown.
        rig.plugin.failStage = QStringLiteral("no answer");
        QVERIFY(!rig.isTunnelUp());
    }

    void disposeCancelsTheSubscriptions() {
        Rig rig;
        runTask(rig.service.dispose());
        // After dispose the plug-in can go on reporting, but neither callback may be reached.
        rig.plugin.reportStage(QStringLiteral("connected"));
        rig.plugin.reportTraffic(5);
        QVERIFY(rig.stages.isEmpty());
        QVERIFY(rig.traffic.isEmpty());
    }

    // Each shown line gets five spaces in front. Lines naming a private or pre-shared key are
    // rebuilt with the value replaced; other lines are copied as they are.
    void previewConfig_data() {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("shown");
        QTest::newRow("private key") << "PrivateKey = abc="
                                     << "     PrivateKey = <hidden>";
        // A key line loses its own indentation and gets uniform spacing around the equals sign.
        QTest::newRow("indented, no spaces") << "  PrivateKey=abc"
                                             << "     PrivateKey = <hidden>";
        // The name is matched in any letter case but shown as it was written.
        QTest::newRow("lower case") << "privatekey = abc"
                                    << "     privatekey = <hidden>";
        QTest::newRow("pre-shared") << "PresharedKey = abc"
                                    << "     PresharedKey = <hidden>";
        QTest::newRow("name only") << "PrivateKey"
                                   << "     PrivateKey";
        QTest::newRow("name and value, no =") << "PrivateKey abc"
                                              << "     PrivateKey <hidden>";
        // The equals sign at the end belongs to the value. Splitting the line there would take
        // "PrivateKey abc+/de" for the name and show the key.
        QTest::newRow("no =, key's own padding") << "PrivateKey abc+/de="
                                                 << "     PrivateKey <hidden>";
        // Matching goes by the start of the line, so a longer name is caught too. What follows the
        // known name is hidden, including the extra "s" and the equals sign.
        QTest::newRow("longer name") << "PresharedKeys = abc"
                                     << "     PresharedKey <hidden>";
        // The line's own two spaces are kept behind the five added ones, which makes seven.
        QTest::newRow("other line untrimmed") << "  Address = 10.0.0.2/32"
                                              << "       Address = 10.0.0.2/32";
        QTest::newRow("public key shown") << "PublicKey = pub"
                                          << "     PublicKey = pub";
        QTest::newRow("empty") << ""
                               << "     ";
    }
    void previewConfig() {
        QFETCH(QString, line);
        QFETCH(QString, shown);
        QCOMPARE(VpnService::previewConfig(line), shown);
    }

    void previewKeepsLinesAndHidesKeys() {
        const QString preview = VpnService::previewConfig(config);
        // Equal newline counts show that no line was dropped, joined or added, so the preview can
        // be read side by side with the config.
        QCOMPARE(preview.count(QLatin1Char('\n')), config.count(QLatin1Char('\n')));
        QVERIFY(preview.contains(QStringLiteral("Endpoint = 192.0.2.1:51820")));
        QVERIFY(!preview.contains(QStringLiteral("cHFdakQ8QJ1xRTtvghFfaHU=")));
        QVERIFY(!preview.contains(QStringLiteral("cHJlLXNoYXJlZC1rZXk=")));
    }

    void connectNeverLogsTheKeys() {
        // Capturing starts before the Rig is built, so the log lines of initialisation are
        // searched as well.
        LogCapture log;
        Rig rig;
        rig.connect();
        rig.plugin.reportStage(QStringLiteral("connected"));
        rig.plugin.reportTraffic(10, 10);
        runTask(rig.service.disconnect());
        // Proves that the config really was logged. Without this, the two checks below would also
        // pass if nothing had been written.
        QVERIFY(log.contains(QStringLiteral("PrivateKey = <hidden>")));
        QVERIFY(!log.contains(QStringLiteral("cHFdakQ8QJ1xRTtvghFfaHU=")));
        QVERIFY(!log.contains(QStringLiteral("cHJlLXNoYXJlZC1rZXk=")));
    }

    // Plug-in values come as integers, reals or text, and counters have to cope with each. What
    // cannot be read as a finite number counts as 0.
    void statsFromMap_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("count");
        QTest::newRow("integer") << QVariant(qint64(42)) << qint64(42);
        QTest::newRow("text of digits") << QVariant(QStringLiteral("1234")) << qint64(1234);
        // Halves are rounded away from zero: 1.5 gives 2, -1.5 gives -2 and the text "2.5" gives
        // 3. Rounding to even would give 2 for the last.
        QTest::newRow("real 1.5") << QVariant(1.5) << qint64(2);
        QTest::newRow("real -1.5") << QVariant(-1.5) << qint64(-2);
        QTest::newRow("real text") << QVariant(QStringLiteral("2.5")) << qint64(3);
        QTest::newRow("null") << QVariant::fromValue(nullptr) << qint64(0);
        QTest::newRow("absent") << QVariant() << qint64(0);
        QTest::newRow("not a number") << QVariant(QStringLiteral("lots")) << qint64(0);
        // Converting NaN or infinity to an integer is undefined in C++, so both must be caught
        // before the conversion.
        QTest::newRow("NaN") << QVariant(std::nan("")) << qint64(0);
        QTest::newRow("infinity") << QVariant(HUGE_VAL) << qint64(0);
        // QVariant would convert true to 1, but a boolean is not accepted as a count.
        QTest::newRow("boolean") << QVariant(true) << qint64(0);
    }
    void statsFromMap() {
        QFETCH(QVariant, value);
        QFETCH(qint64, count);
        QVariantMap report;
        // For the "absent" row the value is invalid and the download key is left out, while the
        // upload speed is still inserted. That row thus covers a missing key and a key without a
        // value.
        if (value.isValid())
            report.insert(QStringLiteral("totalDownload"), value);
        report.insert(QStringLiteral("uploadSpeed"), value);
        const VpnTrafficStats stats = VpnService::statsFromMap(report);
        QCOMPARE(stats.totalDownload, count);
        QCOMPARE(stats.uploadSpeed, count);
        QCOMPARE(stats.totalUpload, 0);
    }

    // A duration is either h:m:s text or a plain number of seconds, as number or text.
    void durationFromMap_data() {
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<qint64>("seconds");
        // 1 × 3600 + 2 × 60 + 3 = 3723.
        QTest::newRow("h:m:s") << QVariant(QStringLiteral("1:2:3")) << qint64(3723);
        // Minutes and seconds may exceed 59: 90 × 60 + 90 = 5490.
        QTest::newRow("no range checks") << QVariant(QStringLiteral("0:90:90")) << qint64(5490);
        // The unreadable minutes count as 0 and the rest is kept: 3600 + 0 + 3 = 3603.
        QTest::newRow("bad part counts 0") << QVariant(QStringLiteral("1:x:3")) << qint64(3603);
        QTest::newRow("text seconds") << QVariant(QStringLiteral("75")) << qint64(75);
        // Two parts are not taken as minutes and seconds; the colon form needs three.
        QTest::newRow("two parts") << QVariant(QStringLiteral("1:15")) << qint64(0);
        // Fractions are cut off towards zero, unlike the rounded counters: 75.9 gives 75 and -2.7
        // gives -2.
        QTest::newRow("real number") << QVariant(75.9) << qint64(75);
        QTest::newRow("negative real") << QVariant(-2.7) << qint64(-2);
        QTest::newRow("real text") << QVariant(QStringLiteral("9.99")) << qint64(9);
        QTest::newRow("null") << QVariant::fromValue(nullptr) << qint64(0);
        QTest::newRow("garbage") << QVariant(QStringLiteral("soon")) << qint64(0);
        // Durations are limited to 10^12 seconds in either direction. This value would not fit
        // into a 64-bit integer at all.
        QTest::newRow("huge number clamped") << QVariant(3.6e74) << qint64(1'000'000'000'000);
        // The hours fit into 64 bits, but multiplied by 3600 they would overflow, so limiting the
        // finished sum would be too late.
        QTest::newRow("huge hours clamped")
            << QVariant(QStringLiteral("9223372036854775807:0:0")) << qint64(1'000'000'000'000);
        QTest::newRow("huge negative text clamped")
            << QVariant(QStringLiteral("-9223372036854775807")) << qint64(-1'000'000'000'000);
    }
    void durationFromMap() {
        QFETCH(QVariant, value);
        QFETCH(qint64, seconds);
        const VpnTrafficStats stats =
            VpnService::statsFromMap({{QStringLiteral("duration"), value}});
        QCOMPARE(std::chrono::duration_cast<std::chrono::seconds>(stats.duration).count(), seconds);
    }

    void windowsFlavourRemovesTheLeftoverConfig() {
        const QString path = WindowsVpnService::tempConfigPath();
        QCOMPARE(path, QDir::tempPath() + QStringLiteral("/zelmora_wg.conf"));
        const auto leave = [&] {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("[Interface]\n");
        };
        // The file must exist before the Rig is built, because its constructor runs initialize(),
        // and that is the step expected to remove it.
        leave();
        Rig<WindowsVpnService> rig;
        QVERIFY(!QFile::exists(path));
        // The config file goes once the tunnel is connected, disconnected or in error. While
        // connecting, or on noConnection, it has to stay.
        const QList<std::pair<QString, bool>> cases{
            {QStringLiteral("connecting"), false},   {QStringLiteral("connected"), true},
            {QStringLiteral("noConnection"), false}, {QStringLiteral("disconnected"), true},
            {QStringLiteral("error"), true},
        };
        for (const auto& [raw, removed] : cases) {
            // Put back for each case, since the one before may have removed it.
            leave();
            rig.plugin.reportStage(raw);
            QVERIFY2(QFile::exists(path) != removed, qPrintable(raw));
            // No connect was made, so no wait is armed and "connected" arrives as itself, not as
            // connecting. This also shows that the Windows variant still passes stages on.
            QCOMPARE(rig.stages.last(), vpnStageFromString(raw));
        }
        // Leaves nothing behind in the temp directory. If the file is already gone, the call
        // merely returns false.
        QFile::remove(path);
    }
};

QTEST_GUILESS_MAIN(TestVpnService)
#include "test_vpn_service.moc"
