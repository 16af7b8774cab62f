// The tunnel service and the client's Linux plug-in against a real wireguard-go server peer in
// the namespace next door. Runs through tests/support/netns/with_topology.
#include "netns/netns_topology.h"
#include "netns/network_snapshot.h"
#include "netns/tunnel_processes.h"
#include "netns/tunneld_process.h"
#include "netns/tunneld_run.h"
#include "platform/linux_tunnel_plugin.h"
#include "secret_scan.h"
#include "services/windows/windows_vpn_service.h"
#include "task_runner.h"
#include "utils/errors/tunnel_error_messages.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QScopeGuard>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <csignal>
#include <iostream>
#include <memory>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString interfaceName = QStringLiteral("zelmora_wg");
constexpr int connectWaitMs = 15000;

// What the user reads, then on the next line the English detail for the log (when the failure
// has one).
QCoro::Task<QString> errorTextOf(QCoro::Task<void>& task) {
    try {
        co_await task;
    } catch (const TunnelPluginError& error) {
        co_return QString::fromStdString(error.what()) + QLatin1Char('\n') + error.detail();
    } catch (const std::exception& error) {
        co_return QString::fromStdString(error.what());
    }
    co_return QString();
}

// Runs a plug-in operation to its end; the error text, or empty on success. (QCoro::waitFor
// never returns from a task that throws.)
QString failureOf(QCoro::Task<void> task) {
    return QCoro::waitFor(errorTextOf(task));
}

// Everything the plug-in reports, in order, for as long as this object lives.
struct Reports {
    QStringList stages;
    QList<QVariantMap> traffic;
    QStringList streamErrors;
    QObject receiver;

    explicit Reports(TunnelPlugin* plugin) {
        QObject::connect(plugin, &TunnelPlugin::stageReported, &receiver,
                         [this](const QString& stage) { stages.append(stage); });
        QObject::connect(plugin, &TunnelPlugin::trafficReported, &receiver,
                         [this](const QVariantMap& report) { traffic.append(report); });
        QObject::connect(
            plugin, &TunnelPlugin::streamError, &receiver,
            [this](const QString&, const QString& message) { streamErrors.append(message); });
    }
    qint64 received() const {
        return traffic.isEmpty() ? 0 : traffic.last().value("totalDownload").toLongLong();
    }
};

// What the client core's tunnel service hands to the state machine.
struct CoreReports {
    QList<VpnStage> stages;
    QList<VpnTrafficStats> traffic;

    VpnService::StageCallback onStage() {
        return [this](VpnStage stage) { stages.append(stage); };
    }
    VpnService::TrafficCallback onTraffic() {
        return [this](const VpnTrafficStats& stats) { traffic.append(stats); };
    }
};

// The probe goes to the API host: here the host behind the server, where nothing listens on
// 443 - its refusal, coming back through the tunnel, is the server's first answer.
HttpClientSettings probeTarget() {
    HttpClientSettings api;
    api.baseUrl = QUrl("https://" + NetnsTopology::hostBehind() + "/api/v1");
    return api;
}

// Gives the tunnel something to carry: a TCP connection attempt to the host behind the server,
// whose refusal comes back through the tunnel.
void poke(const QString& host) {
    auto* socket = new QTcpSocket;
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
    QObject::connect(socket, &QAbstractSocket::connected, socket, &QObject::deleteLater);
    socket->connectToHost(host, 443);
    QTimer::singleShot(3000, socket, &QObject::deleteLater);
}

} // namespace

class TestTunnelE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectsThroughTheClientCore();
    void serverThatNeverAnswersLeavesNothing();
    void stopRestoresTheNetworkExactly_data();
    void stopRestoresTheNetworkExactly();
    void answersMalformedInputAndKeepsRunning();
    void refusesUnsafeConfigurations_data();
    void refusesUnsafeConfigurations();
    void admitsOnlyRootAndTheGroup_data();
    void admitsOnlyRootAndTheGroup();
    void privateKeyNeverLeavesThePipe();
    void adoptsTheTunnelAfterACrash_data();
    void adoptsTheTunnelAfterACrash();
    void engineEndingIsReplaced();
    void fullTunnelReachesTheHostBehindTheServer();
    void leavesRoutingTablesInUseToOthers();
    void unreachableServiceFailsClearly();
    void serviceStartedLateIsPickedUpOnConnect();

private:
    QString start(const QString& config);
    bool waitForStage(Reports& reports, const QString& stage, int timeoutMs = connectWaitMs);

    LinuxTunnelPlugin* plugin = nullptr;
    TunneldRun fixture;
};

void TestTunnelE2e::initTestCase() {
    if (geteuid() != 0)
        QSKIP("needs root");
    QVERIFY2(NetnsTopology::available(), "run through tests/support/netns/with_topology");
    QVERIFY(!tunnelInterfaceExists());
}

void TestTunnelE2e::init() {
    const QString failure = fixture.begin(ZELMORA_TUNNELD_PATH, "tunnel", "10.77.0.2/32");
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    plugin = new LinuxTunnelPlugin(fixture.tunneld->socketPath(), this);
}

void TestTunnelE2e::cleanup() {
    if (plugin && fixture.tunneld && fixture.tunneld->running())
        failureOf(plugin->stopVpn());
    delete plugin;
    plugin = nullptr;
    QVERIFY(fixture.end());
    const QString left = fixture.leftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

QString TestTunnelE2e::start(const QString& config) {
    if (const QString error = failureOf(plugin->initialize(interfaceName, "", "Zelmora VPN"));
        !error.isEmpty())
        return error;
    return failureOf(plugin->startVpn(NetnsTopology::serverEndpoint(), config, "", {}));
}

bool TestTunnelE2e::waitForStage(Reports& reports, const QString& stage, int timeoutMs) {
    return QTest::qWaitFor([&] { return reports.stages.contains(stage); }, timeoutMs);
}

void TestTunnelE2e::connectsThroughTheClientCore() {
    Reports plugged(plugin);
    CoreReports core;
    WindowsVpnService service(plugin, Clock::system(), probeTarget());
    QCOMPARE(failureOf(service.initialize(core.onStage(), core.onTraffic())), QString());
    QCOMPARE(failureOf(service.connect(NetnsTopology::serverEndpoint(),
                                       NetnsTopology::clientConfig(fixture.keys, "10.88.0.1/32"))),
             QString());

    // The tunnel service says connected once the server shook hands (the probe's traffic
    // brings that) ...
    QVERIFY(waitForStage(plugged, "connected"));
    // ... the client core waits for the first received bytes, and only then reports connected,
    // followed by that first report.
    QVERIFY(
        QTest::qWaitFor([&] { return core.stages.contains(VpnStage::connected); }, connectWaitMs));
    const qsizetype connectedAt = core.stages.indexOf(VpnStage::connected);
    QVERIFY(core.stages.first(connectedAt).count(VpnStage::connecting) == connectedAt);
    QVERIFY(connectedAt > 0);
    QVERIFY(!core.traffic.isEmpty());
    QVERIFY(core.traffic.first().totalDownload > 0);
    QVERIFY(runTask(service.isTunnelUp()));

    // Then a report every second with counters that grow with the traffic.
    QTimer traffic;
    connect(&traffic, &QTimer::timeout, [] { poke(NetnsTopology::hostBehind()); });
    traffic.start(200);
    const qsizetype seen = core.traffic.size();
    // Waited for, not timed: a busy machine may take longer between reports.
    QVERIFY(QTest::qWaitFor([&] { return core.traffic.size() >= seen + 3; }, 30000));
    for (qsizetype i = seen; i < core.traffic.size(); ++i) {
        const VpnTrafficStats& earlier = core.traffic[i - 1];
        const VpnTrafficStats& later = core.traffic[i];
        QVERIFY(later.totalDownload > earlier.totalDownload);
        QVERIFY(later.totalUpload > earlier.totalUpload);
        QVERIFY(later.duration > earlier.duration);
        QCOMPARE(later.duration.count() % 1000, 0);
        QVERIFY(later.downloadSpeed > 0);
    }

    QCOMPARE(failureOf(service.disconnect()), QString());
    QVERIFY(waitForStage(plugged, "disconnected"));
    QCOMPARE(core.stages.last(), VpnStage::disconnected);
    QVERIFY(!runTask(service.isTunnelUp()));
    runTask(service.dispose());
}

void TestTunnelE2e::serverThatNeverAnswersLeavesNothing() {
    Reports plugged(plugin);
    CoreReports core;
    WindowsVpnService service(plugin, Clock::system(), probeTarget());
    QCOMPARE(failureOf(service.initialize(core.onStage(), core.onTraffic())), QString());
    const WireGuardKeyPair stranger = WireGuardKeyPair::generate();
    QCOMPARE(failureOf(service.connect(
                 NetnsTopology::serverEndpoint(),
                 NetnsTopology::clientConfig(fixture.keys, "10.88.0.1/32", stranger.publicKey))),
             QString());
    // The interface comes up, but without a handshake the service never says connected.
    QVERIFY(waitForStage(plugged, "connecting"));
    QVERIFY(QTest::qWaitFor([&] { return core.stages.contains(VpnStage::noResponse); },
                            std::chrono::milliseconds(VpnService::defaultHandshakeWait).count() +
                                5000));
    QVERIFY(!plugged.stages.contains("connected"));
    QVERIFY(core.traffic.isEmpty());
    QVERIFY(!plugged.traffic.isEmpty());
    QCOMPARE(plugged.received(), 0);
    QVERIFY(plugged.traffic.last()["totalUpload"].toLongLong() > 0); // the probe went out
    // The tunnel was stopped before noResponse was reported ...
    QCOMPARE(plugged.stages.last(), QString("disconnected"));
    // ... and the user saw only "connecting" until then: the stop's own reports are not news.
    QCOMPARE(core.stages.last(), VpnStage::noResponse);
    QCOMPARE(core.stages.count(VpnStage::connecting), core.stages.size() - 1);
    QVERIFY(!tunnelInterfaceExists());
    QCOMPARE(QCoro::waitFor(plugin->currentStage()), QString("disconnected"));
    runTask(service.dispose());
}

void TestTunnelE2e::stopRestoresTheNetworkExactly_data() {
    QTest::addColumn<QString>("extraInterfaceLines");
    QTest::addColumn<QString>("allowedIps");
    QTest::addColumn<QStringList>("whileUp"); // in the network snapshot while connected
    QTest::addColumn<QStringList>("neverUp");
    const QStringList rules{"not from all fwmark", "suppress_prefixlength 0"};
    QTest::newRow("full tunnel, both families, DNS")
        << "Address = fd77::2/128\nDNS = 10.88.0.53, vpn.example\nMTU = 1380\n"
        << "0.0.0.0/0, ::/0"
        << QStringList{"not from all fwmark", "suppress_prefixlength 0",
                       "default dev zelmora_wg table", "fd77::2/128", "mtu 1380"}
        << QStringList();
    QTest::newRow("Table = off") << "Table = off\n"
                                 << "0.0.0.0/0" << QStringList{"zelmora_wg", "10.77.0.2/32"}
                                 << (rules + QStringList{"dev zelmora_wg table 5",
                                                         "default dev zelmora_wg"});
    QTest::newRow("Table = 1234") << "Table = 1234\n"
                                  << "10.88.0.0/24"
                                  << QStringList{"10.88.0.0/24 dev zelmora_wg table 1234"} << rules;
}

void TestTunnelE2e::stopRestoresTheNetworkExactly() {
    QFETCH(QString, extraInterfaceLines);
    QFETCH(QString, allowedIps);
    QFETCH(QStringList, whileUp);
    QFETCH(QStringList, neverUp);
    Reports reports(plugin);
    // The start is answered once everything is in place; no handshake is needed for that.
    QCOMPARE(start(NetnsTopology::clientConfig(
                 fixture.keys, allowedIps, NetnsTopology::serverPublicKey(), extraInterfaceLines)),
             QString());
    QVERIFY(reports.stages.contains("connecting"));
    const QString during = networkSnapshot() + runTool("ip", {"link", "show", "zelmora_wg"}).output;
    for (const QString& expected : whileUp)
        QVERIFY2(during.contains(expected), qPrintable(expected + "\n" + during));
    for (const QString& unexpected : neverUp)
        QVERIFY2(!during.contains(unexpected), qPrintable(unexpected + "\n" + during));
    QCOMPARE(failureOf(plugin->stopVpn()), QString());
    QVERIFY2(networkSnapshot() == fixture.baseline,
             qPrintable(snapshotDifference(fixture.baseline, networkSnapshot())));
}

void TestTunnelE2e::answersMalformedInputAndKeepsRunning() {
    QLocalSocket raw;
    raw.connectToServer(fixture.tunneld->socketPath());
    QVERIFY(raw.waitForConnected());
    auto nextLine = [&raw]() -> QJsonObject {
        while (!raw.canReadLine())
            if (!raw.waitForReadyRead(5000))
                return {};
        return QJsonDocument::fromJson(raw.readLine()).object();
    };
    raw.write("this is not json\n");
    QVERIFY(nextLine().value("error").toString().contains("malformed request"));
    raw.write(QByteArray(300 * 1024, 'x') + "\n");
    QVERIFY(nextLine().value("error").toString().contains("request longer than"));
    raw.write(R"({"id":5,"op":"format the disk"})"
              "\n");
    const QJsonObject unknown = nextLine();
    QCOMPARE(unknown.value("id").toInt(), 5);
    QVERIFY(unknown.value("error").toString().contains("unknown operation"));
    raw.write(R"({"id":6,"op":"start"})"
              "\n");
    QVERIFY(nextLine().value("error").toString().contains("needs the configuration text"));
    raw.write(R"({"id":7,"op":"stage"})"
              "\n");
    const QJsonObject stage = nextLine();
    QCOMPARE(stage.value("ok").toBool(), true);
    QCOMPARE(stage.value("stage").toString(), QString("disconnected"));
    QVERIFY(fixture.tunneld->running());
}

void TestTunnelE2e::refusesUnsafeConfigurations_data() {
    QTest::addColumn<QString>("extraInterfaceLines");
    QTest::addColumn<QString>("allowedIps");
    QTest::addColumn<QString>("expected");
    const QString host = "10.88.0.1/32";
    QTest::newRow("PostUp") << "PostUp = touch /tmp/zelmora-pwned\n" << host << "PostUp is refused";
    QTest::newRow("PreDown") << "PreDown = touch /tmp/zelmora-pwned\n"
                             << host << "PreDown is refused";
    QTest::newRow("SaveConfig") << "SaveConfig = true\n" << host << "SaveConfig is refused";
    QTest::newRow("option-like Address") << "Address = -6\n" << host << "Address \"-6\"";
    QTest::newRow("option-like DNS") << "DNS = --help\n" << host << "DNS \"--help\"";
    QTest::newRow("MTU with more words") << "MTU = 1420 up\n" << host << "MTU must be";
    QTest::newRow("Table with more words") << "Table = 51820 proto\n" << host << "Table must be";
    QTest::newRow("AllowedIPs with more words") << ""
                                                << "0.0.0.0/0 dev lo"
                                                << "AllowedIPs";
}

void TestTunnelE2e::refusesUnsafeConfigurations() {
    QFETCH(QString, extraInterfaceLines);
    QFETCH(QString, allowedIps);
    QFETCH(QString, expected);
    Reports reports(plugin);
    const QString error = start(NetnsTopology::clientConfig(
        fixture.keys, allowedIps, NetnsTopology::serverPublicKey(), extraInterfaceLines));
    QVERIFY2(
        error.startsWith(TunnelErrorMessages::forCode(TunnelErrorMessages::configRefused) + "\n"),
        qPrintable(error));
    QVERIFY2(error.contains("the configuration was refused: line "), qPrintable(error));
    QVERIFY2(error.contains(expected), qPrintable(error));
    QVERIFY(reports.stages.isEmpty());
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY(!QFile::exists("/tmp/zelmora-pwned"));
    QVERIFY2(networkSnapshot() == fixture.baseline,
             qPrintable(snapshotDifference(fixture.baseline, networkSnapshot())));
}

void TestTunnelE2e::admitsOnlyRootAndTheGroup_data() {
    QTest::addColumn<QStringList>("identity");
    QTest::addColumn<bool>("openSocketToAll");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("shown"); // what the user reads; empty when admitted
    const QStringList nobody{"--reuid=65534", "--regid=65534"};
    // With the socket's file mode opened up, only the service's own peer check stands in the way.
    QTest::newRow("outside the group, socket open to all")
        << nobody + QStringList{"--clear-groups"} << true
        << "the tunnel service refused the connection: access denied"
        << TunnelErrorMessages::forCode(TunnelErrorMessages::accessDenied);
    QTest::newRow("outside the group")
        << nobody + QStringList{"--clear-groups"} << false << "the tunnel service is not reachable"
        << TunnelErrorMessages::forCode(TunnelErrorMessages::unreachable);
    QTest::newRow("member of the group")
        << nobody + QStringList{"--groups=100"} << false << "admitted" << QString();
}

void TestTunnelE2e::admitsOnlyRootAndTheGroup() {
    QFETCH(QStringList, identity);
    QFETCH(bool, openSocketToAll);
    QFETCH(QString, expected);
    QFETCH(QString, shown);
    // The client runs as another user from a copy of this program it can reach.
    ::chmod(QFile::encodeName(QDir::tempPath()).constData(), 0711);
    const QString client = fixture.runDir + "/client";
    QFile::remove(client);
    QVERIFY(QFile::copy(QCoreApplication::applicationFilePath(), client));
    ::chmod(QFile::encodeName(client).constData(), 0755);
    if (openSocketToAll)
        ::chmod(QFile::encodeName(fixture.tunneld->socketPath()).constData(), 0666);
    const ToolResult result =
        runTool("setpriv", identity + QStringList{client, "--initialize-as-client",
                                                  fixture.tunneld->socketPath()});
    const QString output = QString::fromUtf8(result.output + result.error);
    QVERIFY2(output.contains(expected), qPrintable(output));
    QVERIFY2(output.startsWith(shown), qPrintable(output));
    QCOMPARE(result.exitCode == 0, expected == "admitted");
}

void TestTunnelE2e::privateKeyNeverLeavesThePipe() {
    const QByteArray key = fixture.keys.privateKey.toLatin1();
    const QByteArray raw = QByteArray::fromBase64(key);
    SecretScan scan({key, raw, raw.toHex()}, {"/tmp", "/run", "/var"});
    scan.begin();
    Reports reports(plugin);
    QCOMPARE(start(NetnsTopology::clientConfig(fixture.keys, NetnsTopology::hostBehind() + "/32")),
             QString());
    // The service says connected after the server's handshake, which the first packet brings.
    poke(NetnsTopology::hostBehind());
    QVERIFY(waitForStage(reports, "connected"));
    QVERIFY(QTest::qWaitFor([&] { return reports.received() > 0; }, connectWaitMs));
    // The tunnel stays up until the scanner has looked at every process a number of times.
    QVERIFY(QTest::qWaitFor([&] { return scan.processChecks() > 10; }, connectWaitMs));
    QCOMPARE(failureOf(plugin->stopVpn()), QString());
    scan.end();
    QVERIFY2(scan.processSightings().isEmpty(), qPrintable(scan.processSightings().join('\n')));
    const QStringList files = scan.fileSightings();
    QVERIFY2(files.isEmpty(), qPrintable(files.join('\n')));
}

void TestTunnelE2e::adoptsTheTunnelAfterACrash_data() {
    QTest::addColumn<bool>("askAtOnce");
    QTest::newRow("the plug-in finds the service again by itself") << false;
    QTest::newRow("a request reaches the service first") << true;
}

void TestTunnelE2e::adoptsTheTunnelAfterACrash() {
    QFETCH(bool, askAtOnce);
    Reports reports(plugin);
    QCOMPARE(start(NetnsTopology::clientConfig(fixture.keys, NetnsTopology::hostBehind() + "/32")),
             QString());
    poke(NetnsTopology::hostBehind());
    QVERIFY(waitForStage(reports, "connected"));

    fixture.tunneld->kill();
    QVERIFY(QTest::qWaitFor([&] { return !reports.streamErrors.isEmpty(); }, 5000));
    QVERIFY(tunnelInterfaceExists()); // the engine outlives the service on purpose
    reports.stages.clear();
    reports.traffic.clear();
    QVERIFY(fixture.tunneld->start());

    // The restarted service knows the tunnel, and the plug-in reports it as it is.
    if (askAtOnce)
        QCOMPARE(QCoro::waitFor(plugin->currentStage()), QString("connected"));
    QVERIFY(waitForStage(reports, "connected", 10000));
    QCOMPARE(QCoro::waitFor(plugin->currentStage()), QString("connected"));
    // The new connection carries the reports again.
    poke(NetnsTopology::hostBehind());
    QVERIFY(QTest::qWaitFor([&] { return reports.received() > 0; }, connectWaitMs));

    QCOMPARE(failureOf(plugin->stopVpn()), QString());
    QVERIFY(waitForStage(reports, "disconnected"));
    QVERIFY(!tunnelInterfaceExists());
}

void TestTunnelE2e::engineEndingIsReplaced() {
    Reports reports(plugin);
    QCOMPARE(start(NetnsTopology::clientConfig(fixture.keys, "0.0.0.0/0")), QString());
    poke(NetnsTopology::hostBehind());
    QVERIFY(waitForStage(reports, "connected"));
    const QList<pid_t> engines = localEngines();
    QCOMPARE(engines.size(), 1);
    reports.stages.clear();
    ::kill(engines.first(), SIGKILL);
    // The service keeps the tunnel, starts a new engine and says so until the server answers.
    QVERIFY(waitForStage(reports, "reconnect", 5000));
    QTimer traffic;
    connect(&traffic, &QTimer::timeout, [] { poke(NetnsTopology::hostBehind()); });
    traffic.start(300);
    QVERIFY(waitForStage(reports, "connected"));
    QVERIFY(!reports.stages.contains("disconnected"));
    QCOMPARE(QCoro::waitFor(plugin->currentStage()), QString("connected"));
    QCOMPARE(localEngines().size(), 1);
    QVERIFY(localEngines().first() != engines.first());
}

void TestTunnelE2e::fullTunnelReachesTheHostBehindTheServer() {
    Reports reports(plugin);
    QCOMPARE(start(NetnsTopology::clientConfig(fixture.keys, "0.0.0.0/0")), QString());
    poke(NetnsTopology::hostBehind());
    QVERIFY(waitForStage(reports, "connected"));

    const ToolResult route = runTool("ip", {"route", "get", NetnsTopology::hostBehind()});
    QVERIFY2(route.output.contains("dev zelmora_wg"), route.output.constData());
    const ToolResult ping =
        runTool("ping", {"-c", "3", "-i", "0.2", "-W", "3", NetnsTopology::hostBehind()});
    QVERIFY2(ping.ok(), ping.output.constData());

    // The encrypted packets left over the veth, not back into the tunnel: the server heard the
    // client from its veth address although the endpoint lies inside 0.0.0.0/0.
    QVERIFY2(NetnsTopology::serverSeenEndpoint(fixture.keys.publicKey).startsWith("192.168.77.2:"),
             qPrintable(NetnsTopology::serverSeenEndpoint(fixture.keys.publicKey)));
}

// A table that holds someone else's route (51820) and one whose number is someone else's mark
// (51821) are theirs: the tunnel's routes and rules take the next free table.
void TestTunnelE2e::leavesRoutingTablesInUseToOthers() {
    const QStringList route{"route", "unreachable", "203.0.113.0/24", "table", "51820"};
    const QStringList rule{"rule", "fwmark", "51821", "table", "main", "priority", "1000"};
    const auto others = [&](const QString& verb) {
        return runTool("ip", QStringList{route[0], verb} + route.mid(1)).ok() &&
               runTool("ip", QStringList{rule[0], verb} + rule.mid(1)).ok();
    };
    QVERIFY(others("add"));
    const auto removeOthers = qScopeGuard([&] { others("del"); });
    QCOMPARE(start(NetnsTopology::clientConfig(fixture.keys, "0.0.0.0/0")), QString());
    const QByteArray rules = runTool("ip", {"-4", "rule", "show"}).output;
    QVERIFY2(rules.contains("not from all fwmark 0xca6e lookup 51822"), rules.constData());
    QVERIFY2(!rules.contains("lookup 51820") && !rules.contains("lookup 51821"), rules.constData());
    QCOMPARE(failureOf(plugin->stopVpn()), QString());
    QVERIFY(runTool("ip", {"route", "show", "table", "51820"}).output.contains("203.0.113.0/24"));
}

void TestTunnelE2e::unreachableServiceFailsClearly() {
    LinuxTunnelPlugin absent(fixture.runDir + "/no-such.sock");
    const QString error = failureOf(absent.initialize(interfaceName, "", "Zelmora VPN"));
    // The user reads what to do; the log gets where the plug-in looked.
    QCOMPARE(error.section('\n', 0, 0),
             TunnelErrorMessages::forCode(TunnelErrorMessages::unreachable));
    QVERIFY2(error.section('\n', 1).startsWith("the tunnel service is not reachable at " +
                                               fixture.runDir + "/no-such.sock"),
             qPrintable(error));
    QVERIFY(error.contains("is zelmora-tunneld running?"));
}

// The client started before the tunnel service: its initialisation fails, and the first
// connect after the service has come up initialises again, so the reports arrive and the
// connection is made (not a wrong "no answer" after the handshake wait).
void TestTunnelE2e::serviceStartedLateIsPickedUpOnConnect() {
    QVERIFY(fixture.tunneld->terminate());
    CoreReports core;
    WindowsVpnService service(plugin, Clock::system(), probeTarget());
    const QString early = failureOf(service.initialize(core.onStage(), core.onTraffic()));
    QVERIFY2(early.startsWith(TunnelErrorMessages::forCode(TunnelErrorMessages::unreachable)),
             qPrintable(early));
    QVERIFY(fixture.tunneld->start());
    QCOMPARE(failureOf(service.connect(NetnsTopology::serverEndpoint(),
                                       NetnsTopology::clientConfig(fixture.keys, "10.88.0.1/32"))),
             QString());
    QVERIFY(
        QTest::qWaitFor([&] { return core.stages.contains(VpnStage::connected); }, connectWaitMs));
    QVERIFY(!core.stages.contains(VpnStage::noResponse));
    QCOMPARE(failureOf(service.disconnect()), QString());
    runTask(service.dispose());
}

// Also the body of the client run under another identity by admitsOnlyRootAndTheGroup.
int main(int argc, char* argv[]) {
    if (argc == 3 && QByteArray(argv[1]) == "--initialize-as-client") {
        QCoreApplication app(argc, argv);
        LinuxTunnelPlugin client(QString::fromLocal8Bit(argv[2]));
        const QString error = failureOf(client.initialize(interfaceName, "", "Zelmora VPN"));
        std::cout << (error.isEmpty() ? "admitted" : error.toStdString()) << std::endl;
        return error.isEmpty() ? 0 : 3;
    }
    QCoreApplication app(argc, argv);
    TestTunnelE2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_tunnel_e2e.moc"
