/*
 * Feeds a VpnBloc user events, tunnel reports and passing time, and compares the exact list of
 * states it publishes with the calls made to the plug-in and the connection record left in the
 * store. The HTTPS server lives for the whole run, while init() rebuilds the clock, plug-in, store
 * and services for each test. start() makes the bloc and waits out its initialisation;
 * connectFully() goes on to a connected de1, which takes a traffic report with received bytes.
 * Setting the plug-in's stage fixes what the bloc finds when it asks, whereas reportStage() pushes
 * a report to it.
 */
#include "bloc/vpn/vpn_bloc.h"
#include "fake_clock.h"
#include "log_capture.h"
#include "platform/app_lifecycle.h"
#include "platform/preferences_store.h"
#include "scripted_tunnel_plugin.h"
#include "services/api_client.h"
#include "services/key_service.h"
#include "services/server_preferences.h"
#include "services/windows/windows_vpn_service.h"
#include "task_runner.h"
#include "test_https_server.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

using namespace std::chrono_literals;

namespace {

// Both keys go into configText(), and keysNeverReachTheLog() searches the log for these same
// constants.
const QString privateKey = QStringLiteral("yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=");
const QString presharedKey = QStringLiteral("FpCyhws9cxwWoV4xELtfJvjJN+zQVRPISllRWgeopVE=");
const QString endpoint = QStringLiteral("198.51.100.7:51820");

QString configText(bool withEndpoint = true) {
    QString text = QStringLiteral("[Interface]\nPrivateKey = %1\nAddress = 10.66.0.2/32\n"
                                  "DNS = 10.66.0.1\n\n[Peer]\n"
                                  "PublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\n"
                                  "PresharedKey = %2\nAllowedIPs = 0.0.0.0/0\n")
                       .arg(privateKey, presharedKey);
    // Appended last so that the line still belongs to the [Peer] section.
    if (withEndpoint)
        text += QStringLiteral("Endpoint = ") + endpoint + QLatin1Char('\n');
    return text;
}

// Everything but the location derives from the code or is fixed, so two calls with the same
// arguments give equal servers and whole states can be compared.
ServerInfo server(const QString& code, const QString& location = QStringLiteral("Frankfurt")) {
    ServerInfo info;
    info.code = code;
    info.name = code + QStringLiteral(" server");
    info.location = location;
    info.countryCode = QStringLiteral("DE");
    info.isFree = true;
    info.supportsWireguard = true;
    return info;
}

// One entry of the list that GET /me/keys answers with.
QJsonObject keyJson(const QString& code, const QString& config) {
    return {{"server_code", code}, {"protocol", "wireguard"}, {"config_text", config}};
}

const QString noResponseMessage = QStringLiteral(
    "السيرفر لا يستجيب. قد يكون برنامج على جهازك أو شبكتك يحجب اتصال الـ VPN (مثل zapret أو "
    "GoodbyeDPI أو برنامج حماية أو VPN آخر)، أوقفه وحاول مجدداً أو جرّب سيرفراً آخر");

// Without stats this is the state at the moment of connecting: counters and duration at zero.
VpnConnected connected(const ServerInfo& s, VpnTrafficStats stats = {}) {
    return {s, stats};
}

} // namespace

namespace QTest {
// QCOMPARE uses this to print both states when they differ. The specialisation has to come before
// the first comparison that would instantiate the general template. serviceLost and withoutDns are
// not part of the text.
template <> char* toString(const VpnState& state) {
    QString text = vpnStateName(state);
    if (const auto* c = std::get_if<VpnConnecting>(&state))
        text += QStringLiteral("(%1, %2)").arg(c->server.code, vpnStageName(c->stage));
    if (const auto* c = std::get_if<VpnConnected>(&state))
        text += QStringLiteral("(%1, down %2, up %3, %4 ms)")
                    .arg(c->server.code)
                    .arg(c->stats.totalDownload)
                    .arg(c->stats.totalUpload)
                    .arg(c->stats.duration.count());
    if (const auto* e = std::get_if<VpnError>(&state))
        text += QStringLiteral("(%1)").arg(e->message);
    // QTest releases the text with delete[], so it must be a qstrdup copy and not a pointer into
    // the temporary byte array.
    return qstrdup(text.toUtf8().constData());
}
} // namespace QTest

// VpnBloc over a scripted tunnel plug-in, keys from the loopback HTTPS server, a real
// preferences file and a fake clock.
class TestVpnBloc : public QObject {
    Q_OBJECT
private slots:
    // Runs once for all tests, which is why init() has to clear the script and the requests left
    // by the test before.
    void initTestCase() {
        _server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(_server->isListening());
    }

    void init() {
        _server->clearScript();
        _server->clearRequests();
        // By default a complete key for de1 is already listed; tests that need another answer
        // script this route again.
        _server->route(
            "GET", "/me/keys",
            ScriptedAnswer::envelope(200, "ok", QJsonArray{keyJson("de1", configText())}));
        _dir = std::make_unique<QTemporaryDir>();
        // Time moves only through advance(), so durations such as 02:00:01 can be compared
        // exactly.
        _clock =
            std::make_unique<FakeClock>(QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::LocalTime));
        _plugin = std::make_unique<ScriptedTunnelPlugin>();
        // A new directory for each test means no record, selected code or DNS choice is carried
        // over. The same store is given to ServerPreferences, so tests can plant raw text and read
        // it back typed.
        _store = std::make_shared<PreferencesStore>(_dir->filePath("prefs.ini"));
        _preferences = std::make_shared<ServerPreferences>(_store);
        // The service gets a bare pointer to the plug-in, so the plug-in has to exist before it
        // and outlive it.
        _vpn = std::make_shared<WindowsVpnService>(_plugin.get(), *_clock, HttpClientSettings{});
        _keys = std::make_shared<KeyService>(
            std::make_shared<ApiClient>(std::make_shared<Interceptor>()), *_clock);
        _seen.clear();
    }

    // The bloc also shares ownership of the service, so both handles are dropped before the
    // plug-in that the service points to.
    void cleanup() {
        _bloc.reset();
        _vpn.reset();
        _plugin.reset();
    }

    // --- initialisation and restore -----------------------------------------------------

    void startWithTunnelDown() {
        // A record five minutes old with no tunnel behind it, as a run that ended abruptly would
        // leave.
        _store->writeText("active_connection", recordText(server("old"), 5min));
        start();
        QCOMPARE(_seen, (QList<VpnState>{VpnLoading{}, VpnDisconnected{}}));
        QVERIFY(!_store->readText("active_connection")); // a crash leftover is cleared
    }

    void initialisationFailure() {
        // The error is only passed through: VpnDisconnected follows, so the bloc does not stay in
        // VpnError.
        _plugin->failInitialize = QStringLiteral("engine missing");
        start();
        QCOMPARE(_seen,
                 (QList<VpnState>{VpnLoading{}, VpnError{"فشل تهيئة الـ VPN: engine missing"},
                                  VpnDisconnected{}}));
    }

    void restoreWithStoredRecord() {
        // Set before start(), because the bloc asks for the tunnel's stage during its
        // initialisation.
        _plugin->stage = QStringLiteral("connected");
        _store->writeText("active_connection", recordText(server("fr2", "Paris"), 2h));
        start();
        QCOMPARE(_seen.size(), 2);
        // The duration comes from the record: the clock stands at 09:00 and the record says 07:00,
        // which gives 2h. The byte counters start at zero.
        QCOMPARE(_seen[1],
                 VpnState(connected(server("fr2", "Paris"), VpnTrafficStats{}.copyWith(2h))));
        // Reads the state anew at each call, since every tick replaces it.
        const auto shown = [this] { return std::get<VpnConnected>(_bloc->state()); };
        QCOMPARE(shown().stats.formattedDuration(), QStringLiteral("02:00:00"));
        QCOMPARE(shown().server.location, QStringLiteral("Paris"));
        _clock->advance(1s);
        QCOMPARE(shown().stats.formattedDuration(), QStringLiteral("02:00:01"));
    }

    void restoreWithoutRecord_data() {
        QTest::addColumn<QString>("selectedCode");
        QTest::newRow("selected code") << "nl2";
        QTest::newRow("nothing selected") << "";
    }
    void restoreWithoutRecord() {
        QFETCH(QString, selectedCode);
        if (!selectedCode.isEmpty())
            runTask(_preferences->writeSelectedCode(selectedCode));
        _plugin->stage = QStringLiteral("connected");
        start();
        ServerInfo unknown;
        // With no record the bloc knows only the selected code, and uses it as the name as well.
        // With nothing selected both stay empty.
        unknown.code = unknown.name = selectedCode;
        QCOMPARE(_seen, (QList<VpnState>{VpnLoading{}, connected(unknown)}));
        QVERIFY(_store->readText("active_connection"));
        if (selectedCode.isEmpty())
            return; // a server without a code cannot be read back: the record is dropped later
        const auto saved = runTask(_preferences->readConnection());
        QVERIFY(saved);
        QCOMPARE(saved->server, unknown);
        // The real start time is unknown, so the restored connection counts from now.
        QCOMPARE(saved->connectedAt, _clock->now());
    }

    void malformedRecordIsRemovedAtFirstRead() {
        _plugin->stage = QStringLiteral("connected");
        // Unreadable text counts as no record, so the restore falls back on the selected code.
        _store->writeText("active_connection", QStringLiteral("{not json"));
        runTask(_preferences->writeSelectedCode("nl2"));
        start();
        ServerInfo selected;
        selected.code = selected.name = QStringLiteral("nl2");
        QCOMPARE(_seen, (QList<VpnState>{VpnLoading{}, connected(selected)}));
        // Replaced by the record of the restored connection.
        QCOMPARE(runTask(_preferences->readConnection())->server, selected);
    }

    // A tunnel found on its way at start (the last run quit while connecting, or the service is
    // recovering it) is shown as such and followed to its end; a block is shown as a block.
    // Neither is ever shown as "not connected".
    void startWhileTheTunnelIsNotSettled_data() {
        QTest::addColumn<QString>("stageAtStart");
        QTest::addColumn<bool>("stored"); // a record of fr2, connected 2 hours ago
        QTest::addColumn<QStringList>("laterReports");
        QTest::addColumn<QList<VpnState>>("expected");
        ServerInfo selected;
        selected.code = selected.name = QStringLiteral("nl2");
        QTest::newRow("connecting, then connected")
            << "connecting" << false << QStringList{"connected"}
            << QList<VpnState>{VpnLoading{}, VpnConnecting{selected, VpnStage::connecting},
                               connected(selected)};
        // The record supplies both the server and the start time, and both last through the
        // reconnection: fr2 with 2h, not the selected nl2.
        QTest::newRow("reconnecting with a record, then connected")
            << "reconnect" << true << QStringList{"connected"}
            << QList<VpnState>{VpnLoading{}, VpnConnecting{server("fr2"), VpnStage::reconnect},
                               connected(server("fr2"), VpnTrafficStats{}.copyWith(2h))};
        QTest::newRow("connecting, then stopped by the service")
            << "connecting" << false << QStringList{"disconnecting", "disconnected"}
            << QList<VpnState>{VpnLoading{}, VpnConnecting{selected, VpnStage::connecting},
                               VpnDisconnecting{}, VpnDisconnected{}};
        // No report follows, so the block is still there for the disconnect at the end of the
        // test.
        QTest::newRow("blocked") << "blocked" << true << QStringList{}
                                 << QList<VpnState>{VpnLoading{}, VpnBlocked{}};
    }
    void startWhileTheTunnelIsNotSettled() {
        QFETCH(QString, stageAtStart);
        QFETCH(bool, stored);
        QFETCH(QStringList, laterReports);
        QFETCH(QList<VpnState>, expected);
        // Written for the stored rows too, to show that the record wins over the selected code.
        runTask(_preferences->writeSelectedCode("nl2"));
        if (stored)
            _store->writeText("active_connection", recordText(server("fr2"), 2h));
        _plugin->stage = stageAtStart;
        start();
        for (const QString& report : laterReports)
            _plugin->reportStage(report);
        QTRY_COMPARE(_seen.size(), expected.size());
        // The wait above ends as soon as the expected number of states is there; this pause gives
        // a surplus one the time to appear before the lists are compared.
        QTest::qWait(50);
        QCOMPARE(_seen, expected);
        QCOMPARE(_plugin->starts.size(), 0); // followed, never started again

        // What is left can be stopped by the user; the record lives exactly while connected.
        const bool connectedAtEnd = std::holds_alternative<VpnConnected>(_bloc->state());
        // Covers the blocked row too, where the stored record must be gone by now.
        QCOMPARE(_store->readText("active_connection").has_value(), connectedAtEnd);
        // The tunnel stopped by the service leaves nothing to disconnect, and a stop would not be
        // expected.
        if (std::holds_alternative<VpnDisconnected>(_bloc->state()))
            return;
        _bloc->add(VpnDisconnectRequested{});
        QTRY_COMPARE(_bloc->state(), VpnState(VpnDisconnected{}));
        QCOMPARE(_plugin->stops, 1);
        QVERIFY(!_store->readText("active_connection"));
    }

    void stageReportsDuringInitialisationAreIgnored() {
        _plugin->holdStart = false;
        // Built without start(), because a report has to reach the bloc ahead of VpnInitialized.
        _bloc = makeBloc();
        // Once the bloc is idle the same report would publish VpnError and VpnDisconnected, as
        // errorReportWhileIdle() shows.
        _bloc->add(VpnStageUpdated{VpnStage::error}); // still VpnInitial
        _bloc->add(VpnInitialized{});
        QTRY_COMPARE(_seen.size(), 2);
        QCOMPARE(_seen, (QList<VpnState>{VpnLoading{}, VpnDisconnected{}}));
    }

    // --- connecting ---------------------------------------------------------------------

    void normalConnectSequence() {
        start();
        _seen.clear();
        _bloc->add(VpnConnectRequested{server("de1")});
        QTRY_COMPARE(_plugin->starts.size(), 1);
        // The address given to the plug-in is the value of the configuration's Endpoint line.
        QCOMPARE(_plugin->starts[0].serverAddress, endpoint);
        QCOMPARE(_plugin->starts[0].config, configText());
        QCOMPARE(_seen, (QList<VpnState>{VpnConnecting{server("de1"), VpnStage::preparing},
                                         VpnConnecting{server("de1"), VpnStage::connecting}}));

        // The plug-in's "connected" and traffic without received bytes change nothing.
        _clock->advance(2s);
        _plugin->reportStage(QStringLiteral("connected"));
        _plugin->reportTraffic(0, 296, 0, 148, 2);
        _clock->advance(1s);
        QCOMPARE(_seen.size(), 2);

        // The first received bytes prove that the server answers. They publish two states: the
        // connection with zero counters, then the same with this report's numbers.
        _plugin->reportTraffic(1536, 444, 1536, 148, 3);
        QCOMPARE(_seen.size(), 4);
        QCOMPARE(_seen[2], VpnState(connected(server("de1"))));
        // The duration is 0s although the report's last argument is 3: it counts from the moment
        // the connection was shown, not from the plug-in's start.
        QCOMPARE(_seen[3], VpnState(connected(server("de1"), {1536, 444, 1536, 148, 0s})));
        // 1536 bytes divided by 1024 is 1.5.
        QCOMPARE(std::get<VpnConnected>(_bloc->state()).stats.formattedDownload(),
                 QStringLiteral("1.5 KB"));

        // While connected, each second publishes one state: one here makes 5, and the three below
        // make 8.
        _clock->advance(1s);
        QCOMPARE(_seen.size(), 5);
        QCOMPARE(_seen[4], VpnState(connected(server("de1"), {1536, 444, 1536, 148, 1s})));
        _clock->advance(3s);
        QCOMPARE(_seen.size(), 8);

        const auto saved = runTask(_preferences->readConnection());
        QVERIFY(saved);
        QCOMPARE(saved->server, server("de1"));
        // One second and then three have passed since the connection was shown, so the saved start
        // lies 4 seconds back.
        QCOMPARE(saved->connectedAt, _clock->now().addSecs(-4));
    }

    void noAnswerWithinTheWait() {
        // As the real plug-in does, the stop reports the tunnel going down before it returns.
        _plugin->reportsDuringStop = {QStringLiteral("disconnecting"),
                                      QStringLiteral("disconnected")};
        start();
        _seen.clear();
        _bloc->add(VpnConnectRequested{server("de1")});
        QTRY_COMPARE(_plugin->starts.size(), 1);
        _plugin->reportStage(QStringLiteral("connected"));
        // Sent bytes grow while received bytes stay at 0, which does not count as an answer: after
        // 14 seconds there are still only the two connecting states.
        for (int second = 0; second < 14; ++second) {
            _plugin->reportTraffic(0, 148 * second);
            _clock->advance(1s);
        }
        QCOMPARE(_seen.size(), 2);
        // The fifteenth second ends the wait and the bloc stops the tunnel itself.
        _clock->advance(1s);
        QCOMPARE(_plugin->stops, 1);
        // The two reports made during the stop add no states of their own.
        QCOMPARE(_seen.mid(2), (QList<VpnState>{VpnError{noResponseMessage}, VpnDisconnected{}}));
        QVERIFY(!_store->readText("active_connection"));
        QVERIFY(_clock->activeIntervals().empty()); // no tick, no wait left behind
    }

    void keyFailures_data() {
        QTest::addColumn<QString>("config");       // listed key's configuration; empty: none
        QTest::addColumn<QString>("putErrorCode"); // provisioning refusal; empty: success
        QTest::addColumn<QString>("message");
        // With no configuration the key list is empty, so a key has to be provisioned with PUT,
        // and that is refused.
        QTest::newRow("server full") << ""
                                     << "SERVER_FULL"
                                     << "هذا السيرفر ممتلئ حالياً، اختر سيرفراً آخر";
        // The key is listed, but its configuration names no server address, so the attempt ends
        // before the plug-in is started.
        QTest::newRow("no Endpoint") << configText(false) << ""
                                     << "إعدادات السيرفر غير صالحة، تواصل مع الدعم";
    }
    void keyFailures() {
        QFETCH(QString, config);
        QFETCH(QString, putErrorCode);
        QFETCH(QString, message);
        // Drops the default key list from init() as well, so both routes are scripted here.
        _server->clearScript();
        _server->route(
            "GET", "/me/keys",
            ScriptedAnswer::envelope(
                200, "ok", config.isEmpty() ? QJsonArray{} : QJsonArray{keyJson("de1", config)}));
        _server->route("PUT", "/me/keys/de1/wireguard",
                       ScriptedAnswer::json(
                           409, QJsonObject{{"code", 409},
                                            {"msg", "refused"},
                                            {"data", QJsonObject{{"error_code", putErrorCode}}}}));
        start();
        _seen.clear();
        _bloc->add(VpnConnectRequested{server("de1")});
        // VpnStage::connecting is missing from the list because the attempt never got as far as a
        // start.
        QTRY_COMPARE(_seen.size(), 3);
        QCOMPARE(_seen, (QList<VpnState>{VpnConnecting{server("de1"), VpnStage::preparing},
                                         VpnError{message}, VpnDisconnected{}}));
        QVERIFY(_plugin->starts.isEmpty());
        // The attempt's server is forgotten: a late "connected" report announces nothing.
        _plugin->reportStage(QStringLiteral("connected"));
        QCOMPARE(_seen.size(), 3);
    }

    // A report of the tunnel going down (the tunnel service restarting) in the middle of an
    // attempt ends that attempt: nothing of it goes on afterwards, and a tunnel it started is
    // stopped again. The next attempt connects normally.
    void attemptEndedByAReportGoesNoFurther_data() {
        QTest::addColumn<bool>("duringStart"); // the report comes while the start runs
        QTest::addColumn<int>("starts");
        QTest::addColumn<int>("stops");
        QTest::newRow("while the key is fetched") << false << 0 << 0;
        QTest::newRow("while the tunnel starts") << true << 1 << 1;
    }
    void attemptEndedByAReportGoesNoFurther() {
        QFETCH(bool, duringStart);
        QFETCH(int, starts);
        QFETCH(int, stops);
        // The 300 ms leave room for the report while the key request is under way. In the other
        // row the key must arrive quickly so that the start is reached.
        _server->route("GET", "/me/keys",
                       ScriptedAnswer::envelope(200, "ok", QJsonArray{keyJson("de1", configText())})
                           .after(duringStart ? 0ms : 300ms));
        // A held start stays pending until releaseStart(), which makes room for a report in the
        // middle of it.
        _plugin->holdStart = duringStart;
        start();
        _seen.clear();
        // Created before the attempt so that it catches its lines. The log is the only sign that
        // the bloc noticed the ended attempt, because no state is published for that.
        LogCapture log;
        _bloc->add(VpnConnectRequested{server("de1")});
        // Each row waits for its own moment: the start has been called, or the key request has
        // reached the server.
        if (duringStart)
            QTRY_COMPARE(_plugin->starts.size(), 1);
        else
            QVERIFY(_server->waitForRequests(1));
        _plugin->reportStage(QStringLiteral("disconnected"));
        // Only when the start returns can the bloc find its attempt over and stop the tunnel that
        // was started.
        if (duringStart)
            _plugin->releaseStart();
        QTRY_VERIFY(log.contains(duringStart ? "ended while starting → stopping its tunnel"
                                             : "is no longer current after the key → dropped"));
        QTRY_COMPARE(_plugin->stops, stops);
        QCOMPARE(_plugin->starts.size(), starts);
        QCOMPARE(_seen.first(), VpnState(VpnConnecting{server("de1"), VpnStage::preparing}));
        QCOMPARE(_seen.last(), VpnState(VpnDisconnected{}));
        // In the row that ends during the key fetch this stage must never show; in the other it
        // was published before the report came.
        QVERIFY(!_seen.contains(VpnState(VpnConnecting{server("de1"), VpnStage::connecting})) ||
                duringStart);

        // Not stuck: the next attempt is announced by the service's reports as usual.
        _plugin->holdStart = false;
        // A tunnel found up would be shown as connected without a start, as
        // connectWhileTunnelIsAlreadyUp() checks, so the plug-in has to say it is down.
        _plugin->stage = QStringLiteral("disconnected");
        _bloc->add(VpnConnectRequested{server("de1")});
        QTRY_COMPARE(_plugin->starts.size(), starts + 1);
        // Waits for the attempt to reach the connecting stage before traffic is reported for it.
        QTRY_COMPARE(_bloc->state(), VpnState(VpnConnecting{server("de1"), VpnStage::connecting}));
        _plugin->reportTraffic(100);
        QVERIFY(std::holds_alternative<VpnConnected>(_bloc->state()));
    }

    // While the tunnel service is gone nothing can be asked; that is not "down". The tunnel
    // stays shown as it was last known, marked as having no service; a report from the service
    // brings the real state back.
    void serviceGoneKeepsTheLastKnownState_data() {
        QTest::addColumn<QString>("trigger");
        QTest::newRow("window comes back") << "resume";
        QTest::newRow("disconnect pressed") << "disconnect";
    }
    void serviceGoneKeepsTheLastKnownState() {
        QFETCH(QString, trigger);
        connectFully();
        // The expected 30s below are counted from the record that connectFully() left.
        _clock->advance(30s);
        // The connection as last known (a restored one starts its counters at 0 again), marked.
        VpnConnected lost = std::get<VpnConnected>(_bloc->state());
        // On resume the state keeps the counters it had and only gains the mark. After a failed
        // disconnect it is rebuilt from the record: counters at 0, duration 30s.
        if (trigger != "resume")
            lost = connected(server("de1"), VpnTrafficStats{}.copyWith(30s));
        lost.serviceLost = true;
        QList<VpnState> expected{lost};
        // The refused stop is told as an error between VpnDisconnecting and the marked connection,
        // and VpnDisconnected never appears.
        if (trigger != "resume")
            expected = {VpnDisconnecting{}, VpnError{"تعذّر قطع الاتصال: service gone"}, lost};
        _plugin->failStage = QStringLiteral("service gone");
        _plugin->failStop = QStringLiteral("service gone");
        _seen.clear();
        // Compared further down to make sure the bloc really asked the service and did not simply
        // leave the state alone.
        const int queries = _plugin->stageQueries;
        if (trigger == "resume")
            resume();
        else
            _bloc->add(VpnDisconnectRequested{});
        QTRY_COMPARE(_seen.size(), expected.size());
        QCOMPARE(_seen, expected);
        QVERIFY(_plugin->stageQueries > queries);
        QVERIFY(_store->readText("active_connection"));
        QVERIFY(vpnServiceLost(_bloc->state()));

        // The stage can be asked for again, and the report brings the bloc back. In both rows the
        // connection then comes from the record, with zero counters and 30s.
        _plugin->failStage.reset();
        _plugin->reportStage(QStringLiteral("connected"));
        QCOMPARE(_bloc->state(),
                 VpnState(connected(server("de1"), VpnTrafficStats{}.copyWith(30s))));
        QVERIFY(!vpnServiceLost(_bloc->state()));
    }

    // The service's connection lost for more than the grace time while connected or connecting
    // shows on the state; when the service answers again its report decides.
    void serviceLostForAWhileShows_data() {
        QTest::addColumn<bool>("connectedFirst");
        QTest::addColumn<QString>("backWith"); // the stage the service reports when back
        QTest::newRow("connected, tunnel kept") << true << "connected";
        QTest::newRow("connected, tunnel gone meanwhile") << true << "disconnected";
        QTest::newRow("connecting") << false << "connected";
    }
    void serviceLostForAWhileShows() {
        QFETCH(bool, connectedFirst);
        QFETCH(QString, backWith);
        if (connectedFirst) {
            connectFully();
        } else {
            // The held start keeps the bloc in VpnConnecting while the service is away.
            _plugin->holdStart = true;
            start();
            _bloc->add(VpnConnectRequested{server("de1")});
            QTRY_COMPARE(_plugin->starts.size(), 1);
        }
        emit _plugin->serviceAvailabilityChanged(false);
        // Two seconds are within the grace time; the third one, below, ends it and sets the mark.
        _clock->advance(2s);
        QVERIFY(!vpnServiceLost(_bloc->state()));
        _clock->advance(1s);
        QVERIFY(vpnServiceLost(_bloc->state()));
        // The loss is a mark on the state, not a state of its own: a connection stays VpnConnected
        // and an attempt stays VpnConnecting.
        QCOMPARE(vpnStateName(_bloc->state()),
                 connectedFirst ? QStringLiteral("VpnConnected") : QStringLiteral("VpnConnecting"));
        _clock->advance(5s); // the clock goes on; the mark stays
        QVERIFY(vpnServiceLost(_bloc->state()));

        emit _plugin->serviceAvailabilityChanged(true);
        _plugin->reportStage(backWith);
        QVERIFY(!vpnServiceLost(_bloc->state()));
        // A "connected" report clears the mark but does not complete an attempt, which still waits
        // for received bytes, so that row stays VpnConnecting.
        QCOMPARE(vpnStateName(_bloc->state()),
                 backWith == "connected" && connectedFirst ? QStringLiteral("VpnConnected")
                 : backWith == "connected"                 ? QStringLiteral("VpnConnecting")
                                                           : QStringLiteral("VpnDisconnected"));
        // Lets the pending start end before cleanup() destroys the plug-in.
        if (!connectedFirst)
            _plugin->releaseStart();
    }

    // Back within the grace time: nothing shows.
    void briefServiceLossShowsNothing() {
        connectFully();
        emit _plugin->serviceAvailabilityChanged(false);
        _clock->advance(2s);
        emit _plugin->serviceAvailabilityChanged(true);
        _plugin->reportStage(QStringLiteral("connected"));
        // Long enough for the grace time to run out if the return of the service had not ended it.
        _clock->advance(5s);
        // Looks through every published state, since a mark set and cleared again would not show
        // in the last one.
        for (const VpnState& state : _seen)
            if (const auto* c = std::get_if<VpnConnected>(&state))
                QVERIFY(!c->serviceLost);
    }

    // The user's DNS servers go with every start, read afresh each time; a tunnel that takes all
    // traffic with no DNS server at all is marked so the home screen can say why names fail.
    void dnsOfEachStart_data() {
        QTest::addColumn<QString>("config");
        QTest::addColumn<QString>("stored"); // the preference as the settings screen keeps it
        QTest::addColumn<QStringList>("sent");
        QTest::addColumn<bool>("withoutDns");
        const QString noDns = configText().remove(QStringLiteral("DNS = 10.66.0.1\n"));
        // replace() changes the string it is called on, so a copy is taken to leave noDns as it
        // is.
        const QString split = QString(noDns).replace("0.0.0.0/0", "10.66.0.0/24");
        // sent holds only the user's own servers. The server's DNS line stays in the
        // configuration, so the list is empty here and yet the mark is not set.
        QTest::newRow("the server's") << configText() << "" << QStringList{} << false;
        QTest::newRow("the user's over the server's")
            << configText() << "1.1.1.1,2606:4700:4700::1111"
            << QStringList{"1.1.1.1", "2606:4700:4700::1111"} << false;
        QTest::newRow("full tunnel, no DNS anywhere") << noDns << "" << QStringList{} << true;
        QTest::newRow("full tunnel without the server's, the user's")
            << noDns << "9.9.9.9" << QStringList{"9.9.9.9"} << false;
        QTest::newRow("IPv6 full tunnel, no DNS anywhere")
            << QString(noDns).replace("0.0.0.0/0", "10.66.0.0/24, ::/0") << "" << QStringList{}
            << true;
        // A tunnel that takes only part of the traffic is not marked, even with no DNS server at
        // all.
        QTest::newRow("split tunnel, no DNS anywhere") << split << "" << QStringList{} << false;
        // A host name is not taken as a DNS server, so the stored text counts as no choice. The
        // configuration has no DNS line either, hence the mark.
        QTest::newRow("damaged preference: the server's")
            << noDns << "dns.google" << QStringList{} << true;
    }
    void dnsOfEachStart() {
        QFETCH(QString, config);
        QFETCH(QString, stored);
        QFETCH(QStringList, sent);
        QFETCH(bool, withoutDns);
        _server->route("GET", "/me/keys",
                       ScriptedAnswer::envelope(200, "ok", QJsonArray{keyJson("de1", config)}));
        if (!stored.isEmpty())
            _store->writeText("dns_servers", stored);
        connectFully();
        QCOMPARE(_plugin->starts[0].dnsServers, sent);
        QCOMPARE(std::get<VpnConnected>(_bloc->state()).withoutDns, withoutDns);
        QCOMPARE(std::get<VpnConnected>(_bloc->state()).withoutDns, withoutDns);
        _clock->advance(1s); // the mark stays with the connection's updates
        // Tick and traffic each publish a new state, and the mark has to be carried over into
        // both.
        _plugin->reportTraffic(200);
        QCOMPARE(std::get<VpnConnected>(_bloc->state()).withoutDns, withoutDns);

        // Shown again after a restart: the record keeps what only the start knew.
        _bloc.reset();
        // start() waits on _seen, so states left from before would end its wait at once.
        _seen.clear();
        // The bloc was dropped without a disconnect, so the next one finds the tunnel up and
        // restores it from the record.
        _plugin->stage = QStringLiteral("connected");
        start();
        QCOMPARE(std::get<VpnConnected>(_bloc->state()).withoutDns, withoutDns);

        // A choice made while connected counts from the next start.
        _store->writeText("dns_servers", "8.8.8.8");
        _bloc->add(VpnDisconnectRequested{});
        QTRY_COMPARE(_bloc->state(), VpnState(VpnDisconnected{}));
        // Without this the next connect would find the tunnel up and show it without a start, so
        // the new DNS choice would never be sent.
        _plugin->stage = QStringLiteral("disconnected");
        _bloc->add(VpnConnectRequested{server("de1")});
        QTRY_COMPARE(_plugin->starts.size(), 2);
        QCOMPARE(_plugin->starts[1].dnsServers, QStringList{"8.8.8.8"});
        _plugin->reportTraffic(300);
        // The user's server is enough to clear the mark, also in the rows whose configuration has
        // no DNS line.
        QVERIFY(!std::get<VpnConnected>(_bloc->state()).withoutDns);
    }

    void refusedStart() {
        _plugin->failStart = QStringLiteral("tunnel service unreachable");
        start();
        _seen.clear();
        _bloc->add(VpnConnectRequested{server("de1")});
        // Preparing, connecting, the error and the final VpnDisconnected: unlike a key failure,
        // the refusal comes only after the connecting stage.
        QTRY_COMPARE(_seen.size(), 4);
        QCOMPARE(_seen.mid(2), (QList<VpnState>{VpnError{"فشل الاتصال: tunnel service unreachable"},
                                                VpnDisconnected{}}));
    }

    // A start refused after the service had armed the kill switch (a failed switch) leaves a
    // block: the failure is told and the block shown, never "not connected"; only the user's
    // disconnect lifts it, no handshake wait left behind does.
    void refusedStartThatLeavesABlock() {
        // The start is held so that the "blocked" report arrives before the refusal does.
        _plugin->holdStart = true;
        start();
        _seen.clear();
        _bloc->add(VpnConnectRequested{server("de1")});
        QTRY_COMPARE(_plugin->starts.size(), 1);
        _plugin->reportStage(QStringLiteral("blocked"));
        // Set while the start is pending, so that the release ends it with this failure.
        _plugin->failStart = QStringLiteral("bring-up failed");
        _plugin->releaseStart();
        QTRY_COMPARE(_seen.size(), 4);
        QTest::qWait(50);
        QCOMPARE(_seen.mid(2),
                 (QList<VpnState>{VpnError{"فشل الاتصال: bring-up failed"}, VpnBlocked{}}));
        // Moves past the whole handshake wait. One that was still running would stop the tunnel
        // here, and that would lift the block.
        _clock->advance(VpnService::defaultHandshakeWait);
        QCOMPARE(_plugin->stops, 0);
        QCOMPARE(_seen.size(), 4);

        _bloc->add(VpnDisconnectRequested{});
        QTRY_COMPARE(_bloc->state(), VpnState(VpnDisconnected{}));
        QCOMPARE(_plugin->stops, 1);
    }

    // The service's block while connected (its recovery of the tunnel failed) is shown at once;
    // the record goes, and the window coming back asks again.
    void blockedReportWhileConnected() {
        connectFully();
        _seen.clear();
        _plugin->reportStage(QStringLiteral("blocked"));
        QCOMPARE(_seen, (QList<VpnState>{VpnBlocked{}}));
        QVERIFY(!_store->readText("active_connection"));
        // The one-second tick of the connection has ended with it.
        QVERIFY(_clock->activeIntervals().empty());
        QVERIFY(std::holds_alternative<VpnBlocked>(_bloc->state()));
        // A block is not busy, so the user can act on it, but the server stays fixed until the
        // block is lifted.
        QVERIFY(!vpnIsBusy(_bloc->state()));
        QVERIFY(!vpnCanChangeServer(_bloc->state()));

        resume(); // still blocked: nothing new
        QTest::qWait(50);
        QCOMPARE(_seen.size(), 1);
        // Changed without a report, so the bloc learns of it only by asking when the window comes
        // back.
        _plugin->stage = QStringLiteral("disconnected"); // lifted from elsewhere
        resume();
        QTRY_COMPARE(_bloc->state(), VpnState(VpnDisconnected{}));
    }

    void connectWhileTunnelIsAlreadyUp_data() {
        QTest::addColumn<bool>("stored");
        QTest::newRow("stored record") << true;
        QTest::newRow("nothing stored") << false;
    }
    void connectWhileTunnelIsAlreadyUp() {
        QFETCH(bool, stored);
        start();
        // Set after start(), so the bloc still believes it is disconnected when the connect
        // request comes.
        _plugin->stage = QStringLiteral("connected"); // made outside this application run
        if (stored)
            _store->writeText("active_connection", recordText(server("fr2"), 10min));
        _seen.clear();
        _bloc->add(VpnConnectRequested{server("de1")});
        QTRY_COMPARE(_seen.size(), 1);
        // With a record the tunnel is taken to be the recorded fr2, even though de1 was asked for.
        // Without one the requested server is assumed and the time starts at 0.
        const ServerInfo expected = stored ? server("fr2") : server("de1");
        QCOMPARE(_seen[0],
                 VpnState(connected(expected, VpnTrafficStats{}.copyWith(stored ? 10min : 0min))));
        // No key is fetched, because the tunnel that is up is shown as it is.
        QCOMPARE(_server->requestCount(), 0);
        QVERIFY(_plugin->starts.isEmpty());
    }

    // --- disconnecting ------------------------------------------------------------------

    // The plug-in's reports during a user disconnect never decide the outcome; the test of the
    // tunnel after the stop does.
    void userDisconnect_data() {
        QTest::addColumn<QString>("stageAfterStop");
        QTest::addColumn<bool>("stopFails");
        QTest::addColumn<bool>("endsConnected");
        QTest::newRow("down") << "disconnected" << false << false;
        QTest::newRow("still up") << "connected" << false << true;
        QTest::newRow("stop refused, still up") << "connected" << true << true;
        // A refused stop is no failure if the tunnel turns out to be down: no error is shown and
        // the record is cleared.
        QTest::newRow("stop refused, down anyway") << "disconnected" << true << false;
    }
    void userDisconnect() {
        QFETCH(QString, stageAfterStop);
        QFETCH(bool, stopFails);
        QFETCH(bool, endsConnected);
        connectFully();
        _clock->advance(30s);
        // In the rows that end connected these reports say the opposite of the stage asked for
        // afterwards, and the stage wins.
        _plugin->reportsDuringStop = {QStringLiteral("disconnecting"),
                                      QStringLiteral("disconnected")};
        _plugin->stageAfterStop = stageAfterStop;
        if (stopFails) { // the refusal leaves the tunnel as the script says
            _plugin->failStop = QStringLiteral("busy");
            _plugin->stage = stageAfterStop;
        }
        _seen.clear();
        _bloc->add(VpnDisconnectRequested{});
        // Wait for the whole outcome, then a moment more for anything that should not come.
        QTRY_COMPARE(_seen.size(), endsConnected ? 3 : 2);
        QTest::qWait(50);
        QCOMPARE(_seen[0], VpnState(VpnDisconnecting{}));
        if (endsConnected) {
            QCOMPARE(_seen.size(), 3);
            QCOMPARE(_seen[1], VpnState(VpnError{"تعذّر قطع الاتصال، حاول مرة أخرى"}));
            // Back to the same connection: the stored start time still counts.
            QCOMPARE(_seen[2], VpnState(connected(server("de1"), VpnTrafficStats{}.copyWith(30s))));
            QVERIFY(_store->readText("active_connection"));
        } else {
            QCOMPARE(_seen, (QList<VpnState>{VpnDisconnecting{}, VpnDisconnected{}}));
            QVERIFY(!_store->readText("active_connection"));
            QVERIFY(_clock->activeIntervals().empty());
        }
    }

    // A stop that leaves the tunnel on its way, or the block holding, says so and shows what is
    // left instead of "not connected".
    void disconnectThatLeavesSomething_data() {
        QTest::addColumn<QString>("stageAfter");
        QTest::addColumn<VpnState>("shown");
        // The stage found after the refused stop decides what is shown: a tunnel on its way
        // becomes VpnConnecting with the record's server, a block becomes VpnBlocked.
        QTest::newRow("still reconnecting")
            << "reconnect" << VpnState(VpnConnecting{server("de1"), VpnStage::reconnect});
        QTest::newRow("still blocked") << "blocked" << VpnState(VpnBlocked{});
    }
    void disconnectThatLeavesSomething() {
        QFETCH(QString, stageAfter);
        QFETCH(VpnState, shown);
        connectFully();
        _plugin->failStop = QStringLiteral("busy");
        _plugin->stage = stageAfter;
        _seen.clear();
        _bloc->add(VpnDisconnectRequested{});
        QTRY_COMPARE(_seen.size(), 3);
        QTest::qWait(50);
        QCOMPARE(_seen, (QList<VpnState>{VpnDisconnecting{},
                                         VpnError{"تعذّر قطع الاتصال، حاول مرة أخرى"}, shown}));
    }

    // --- reports while idle, resume -----------------------------------------------------

    void errorReportWhileIdle() {
        start();
        _seen.clear();
        _plugin->reportStage(QStringLiteral("error"));
        // As with a failed attempt, the error passes and the bloc settles in VpnDisconnected.
        QCOMPARE(_seen, (QList<VpnState>{VpnError{"حدث خطأ في الاتصال"}, VpnDisconnected{}}));
    }

    void resumeWhileDisconnectedFindsTunnelUp() {
        start();
        // The plug-in sends no report of this, so only the question asked on resume can find it.
        _plugin->stage = QStringLiteral("connected");
        _seen.clear();
        resume();
        QTRY_COMPARE(_seen.size(), 1);
        QVERIFY(std::holds_alternative<VpnConnected>(_seen[0]));
    }

    void resumeWhileConnected_data() {
        QTest::addColumn<QString>("tunnel");
        QTest::addColumn<QList<VpnState>>("expected");
        QTest::newRow("tunnel gone") << "disconnected" << QList<VpnState>{VpnDisconnected{}};
        QTest::newRow("tunnel still up") << "connected" << QList<VpnState>{};
    }
    void resumeWhileConnected() {
        QFETCH(QString, tunnel);
        QFETCH(QList<VpnState>, expected);
        connectFully();
        _plugin->stage = tunnel;
        _seen.clear();
        // In the row that expects no states the size check below passes at once, so the count of
        // queries is what proves that the bloc has asked and had its chance to publish.
        const int queries = _plugin->stageQueries;
        resume();
        // The outcome comes once the service has been asked; then nothing more may follow.
        QTRY_VERIFY(_plugin->stageQueries > queries);
        QTRY_COMPARE(_seen.size(), expected.size());
        QTest::qWait(50);
        QCOMPARE(_seen, expected);
        // The record stays exactly in the row where nothing changes, and goes with the tunnel in
        // the other.
        QCOMPARE(_store->readText("active_connection").has_value(), expected.isEmpty());
    }

    void resumeWhileConnectingDoesNothing() {
        _plugin->holdStart = true;
        start();
        _bloc->add(VpnConnectRequested{server("de1")});
        QTRY_COMPARE(_plugin->starts.size(), 1);
        const int queries = _plugin->stageQueries;
        _seen.clear();
        resume();
        QTest::qWait(50);
        QVERIFY(_seen.isEmpty());
        // The tunnel is not even asked about during an attempt: its stage on the way could be
        // mistaken for an outcome.
        QCOMPARE(_plugin->stageQueries, queries);
        _plugin->releaseStart();
    }

    // --- logging, closing, QML ----------------------------------------------------------

    void keysNeverReachTheLog() {
        // In place before the connection is made, so that the lines written while connecting are
        // captured too.
        LogCapture log;
        connectFully();
        _bloc->add(VpnDisconnectRequested{});
        QTRY_COMPARE(_seen.last(), VpnState(VpnDisconnected{}));
        // Shows that the configuration was logged with its keys replaced; without this the search
        // below would also pass if nothing had been logged.
        QVERIFY(log.contains(QStringLiteral("PrivateKey = <hidden>")));
        QVERIFY(log.contains(QStringLiteral("PresharedKey = <hidden>")));
        // The first 16 characters are searched for as well, to catch a key that was logged
        // shortened.
        for (const QString& secret :
             {privateKey, presharedKey, privateKey.left(16), presharedKey.left(16)})
            QVERIFY2(!log.contains(secret), qPrintable(secret));
    }

    void closeKeepsTheTunnelAndStopsPublishing() {
        connectFully();
        _seen.clear();
        _bloc->close();
        QVERIFY(_clock->activeIntervals().empty());
        // Neither a report nor passing time may publish anything once the bloc is closed.
        _plugin->reportStage(QStringLiteral("disconnected"));
        _clock->advance(2s);
        QVERIFY(_seen.isEmpty());
        // Closing ends the bloc's part only; the tunnel itself is left running.
        QCOMPARE(_plugin->stops, 0);
    }

    // What the screens read while they connect and disconnect: the stage, the server's flag,
    // the button waiting and the server fixed until the connection is down again.
    void screensReadTheRules() {
        start();
        _seen.clear();
        _bloc->add(VpnConnectRequested{server("de1")});
        QTRY_COMPARE(_plugin->starts.size(), 1);
        // Points into the bloc's state, so it is used only before the traffic report below
        // replaces that state.
        const auto* connecting = std::get_if<VpnConnecting>(&_bloc->state());
        QVERIFY(connecting);
        QCOMPARE(connecting->stage, VpnStage::connecting);
        QCOMPARE(vpnServerOf(_bloc->state())->flag(), QStringLiteral("🇩🇪"));
        QVERIFY(vpnIsBusy(_bloc->state()));
        QVERIFY(!vpnCanChangeServer(_bloc->state()));
        // A single received byte is enough to count as connected.
        _plugin->reportTraffic(1);
        QVERIFY(std::holds_alternative<VpnConnected>(_bloc->state()));
        QVERIFY(!vpnIsBusy(_bloc->state()));
        _bloc->add(VpnDisconnectRequested{});
        QTRY_VERIFY(std::holds_alternative<VpnDisconnected>(_bloc->state()));
        QVERIFY(vpnCanChangeServer(_bloc->state()));
    }

private:
    // Connects before any event is added, so no state is missed. The slot reads through b, because
    // _bloc is assigned only after this returns, and with the bloc as context the connection ends
    // with it.
    std::unique_ptr<VpnBloc> makeBloc() {
        auto bloc = std::make_unique<VpnBloc>(_vpn, _keys, _preferences, *_clock);
        QObject::connect(bloc.get(), &StateHolder::stateChanged, bloc.get(),
                         [this, b = bloc.get()] { _seen.append(b->state()); });
        return bloc;
    }

    // The plug-in's stage and the stored record have to be set before this call, and _seen has to
    // be empty. It returns once the last state is no longer VpnLoading, which also holds when
    // initialisation has failed.
    void start() {
        _bloc = makeBloc();
        _bloc->add(VpnInitialized{});
        QTRY_VERIFY(!_seen.isEmpty() && !std::holds_alternative<VpnLoading>(_seen.last()));
    }

    // Connected to de1 through the normal road, at the fake clock's present time.
    void connectFully() {
        start();
        _bloc->add(VpnConnectRequested{server("de1")});
        // Expects the first start of this plug-in, so it can be used only once in a test.
        QTRY_COMPARE(_plugin->starts.size(), 1);
        // Received bytes complete the attempt. The later states therefore carry this 100 in their
        // counters until the connection is restored from the record.
        _plugin->reportTraffic(100);
        QVERIFY(std::holds_alternative<VpnConnected>(_bloc->state()));
    }

    void resume() {
        // The lifecycle object is shared by the whole process and outlasts each test; going
        // through Inactive makes the Resumed below a change every time.
        AppLifecycle::instance().report(AppLifecycle::State::Inactive);
        AppLifecycle::instance().report(AppLifecycle::State::Resumed);
    }

    // Built with ActiveConnection's own toJson(), so the planted text has the format the
    // application writes. ago counts back from the fake clock: 2h at 09:00 gives 07:00.
    QString recordText(const ServerInfo& s, std::chrono::seconds ago) const {
        const ActiveConnection record{s, _clock->now().addSecs(-ago.count())};
        return QString::fromUtf8(QJsonDocument(record.toJson()).toJson(QJsonDocument::Compact));
    }

    // Declared from the used to the user: members are destroyed in reverse order, so the bloc and
    // the services go before the plug-in, the clock and the server.
    std::unique_ptr<TestHttpsServer> _server;
    std::unique_ptr<QTemporaryDir> _dir;
    std::unique_ptr<FakeClock> _clock;
    std::unique_ptr<ScriptedTunnelPlugin> _plugin;
    std::shared_ptr<PreferencesStore> _store;
    std::shared_ptr<ServerPreferences> _preferences;
    std::shared_ptr<VpnService> _vpn;
    std::shared_ptr<KeyService> _keys;
    std::unique_ptr<VpnBloc> _bloc;
    // Every state published since init() or the last clear(). Tests clear it after start() to
    // leave the initialisation out of their lists.
    QList<VpnState> _seen;
};

QTEST_GUILESS_MAIN(TestVpnBloc)
#include "test_vpn_bloc.moc"
