// How zelmora-tunneld keeps a full tunnel closed while it recovers: a new engine after the
// engine ends, a silent server, the service itself stopped or killed, and the service killed in
// the middle of each step of bring-up and tear-down. Runs through
// tests/support/netns/with_topology, talking to the service over its socket.
#include "netns/dns_responder.h"
#include "netns/leak_probe.h"
#include "netns/netns_topology.h"
#include "netns/network_snapshot.h"
#include "netns/tunnel_processes.h"
#include "netns/tunneld_process.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <memory>
#include <net/if.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString interfaceName = QStringLiteral("zelmora_wg");
const QString tunnelAddress6 = QStringLiteral("fd77::2");
const QString serverAllowedIps = QStringLiteral("10.77.0.2/32,fd77::2/128");
constexpr int answerWaitMs = 20000;
// Long enough for a first handshake to count as fresh while the test looks, short enough to
// see a silent server without waiting minutes.
constexpr int staleSeconds = 10;

// The mark on the engine's own packets, 0 when none.
quint32 engineMark() {
    const ToolResult result = runTool("wg", {"show", interfaceName, "fwmark"});
    bool ok = false;
    const quint32 mark = QString::fromLatin1(result.output.trimmed()).toUInt(&ok, 0);
    return ok ? mark : 0;
}

// Sends TCP, UDP, ICMP and DNS of both families from the client namespace and tells whether any
// of it left outside the tunnel. `mark` lets the probe's own end markers out past the firewall.
QString leaksOutsideTheTunnel(LeakProbe& probe, quint32 mark) {
    probe.reset();
    if (!probe.sendAll(mark))
        return QStringLiteral("the probe's markers never arrived");
    const QMap<QString, qint64> counts = probe.counts();
    return LeakProbe::directLeaks(counts) == 0 ? QString() : LeakProbe::describe(counts);
}

// Gives the tunnel something to carry, so that WireGuard shakes hands: a TCP connection attempt
// to the host behind the server.
void poke() {
    auto* socket = new QTcpSocket;
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, &QObject::deleteLater);
    QObject::connect(socket, &QAbstractSocket::connected, socket, &QObject::deleteLater);
    socket->connectToHost(NetnsTopology::hostBehind(), 443);
    QTimer::singleShot(3000, socket, &QObject::deleteLater);
}

// Pokes the tunnel every 300 ms while it lives.
struct Traffic {
    QTimer timer;
    Traffic() {
        QObject::connect(&timer, &QTimer::timeout, [] { poke(); });
        timer.start(300);
    }
};

// The service's socket seen the way the client's plug-in sees it: one JSON object per line,
// answers matched by id, stage events collected as they come.
class ServiceClient {
public:
    explicit ServiceClient(const QString& path) {
        socket.connectToServer(path);
        connected = socket.waitForConnected(5000);
        QObject::connect(&socket, &QLocalSocket::readyRead, [this] { readLines(); });
        if (connected)
            connected =
                request("initialize", {{"interfaceName", interfaceName}}).value("ok").toBool();
    }

    bool isConnected() const { return connected; }
    void send(const QString& op, const QJsonObject& body = {}) {
        QJsonObject object = body;
        object.insert("id", ++lastId);
        object.insert("op", op);
        socket.write(QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n');
        socket.flush();
    }
    QJsonObject request(const QString& op, const QJsonObject& body = {},
                        int timeoutMs = answerWaitMs) {
        send(op, body);
        const int id = lastId;
        if (!QTest::qWaitFor([&] { return answers.contains(id) || !alive(); }, timeoutMs))
            return {};
        return answers.take(id);
    }
    QString stage() { return request("stage").value("stage").toString(); }
    bool waitForStage(const QString& stage, int timeoutMs = answerWaitMs) {
        return QTest::qWaitFor([&] { return stages.contains(stage); }, timeoutMs);
    }
    bool alive() const { return socket.state() == QLocalSocket::ConnectedState; }

    QStringList stages;

private:
    void readLines() {
        while (socket.canReadLine()) {
            const QJsonObject object = QJsonDocument::fromJson(socket.readLine()).object();
            if (object.value("event") == QJsonValue("stage"))
                stages.append(object.value("stage").toString());
            else if (object.contains("id"))
                answers.insert(object.value("id").toInt(), object);
        }
    }

    QLocalSocket socket;
    bool connected = false;
    int lastId = 0;
    QHash<int, QJsonObject> answers;
};

// ip and wg as the service finds them in PATH, stopping once where a pattern says
// (tests/e2e/recovery/blocking_tool); the same pattern stops the service itself right after a
// step of its own that matches "<bring-up|tear-down|new engine>: <step>" (tunnel/step_times.h).
class ToolBlocker {
public:
    explicit ToolBlocker(const QString& dir) : folder(dir) {
        QDir().mkpath(folder + "/bin");
        for (const char* tool : {"ip", "wg"})
            QFile::link(ZELMORA_BLOCKING_TOOL, folder + "/bin/" + tool);
    }
    ~ToolBlocker() { release(); }

    QProcessEnvironment environment() const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("PATH", folder + "/bin:" + environment.value("PATH"));
        environment.insert("ZELMORA_BLOCK_DIR", folder);
        environment.insert("ZELMORA_TUNNELD_HOLD_DIR", folder);
        return environment;
    }
    // The next command whose "tool arguments" text, or service step, matches stops after it has
    // run.
    void stopAt(const QString& pattern) {
        QFile::remove(folder + "/blocked");
        QFile::remove(folder + "/held");
        for (const char* name : {"/pattern", "/step"}) {
            QFile file(folder + name);
            file.open(QIODevice::WriteOnly);
            file.write(pattern.toUtf8());
        }
    }
    bool waitUntilStopped() {
        return QTest::qWaitFor(
            [&] { return QFile::exists(folder + "/blocked") || QFile::exists(folder + "/held"); },
            answerWaitMs);
    }
    // Lets a stopped tool end, and forgets the pattern.
    void release() {
        QFile::remove(folder + "/pattern");
        QFile::remove(folder + "/step");
        // A stopped tool ends on SIGUSR1, a stopped service goes on with SIGCONT.
        const std::pair<const char*, int> stopped[] = {{"/blocked", SIGUSR1}, {"/held", SIGCONT}};
        for (const auto& [name, signal] : stopped) {
            QFile pidFile(folder + name);
            if (pidFile.open(QIODevice::ReadOnly))
                if (const int pid = pidFile.readAll().trimmed().toInt(); pid > 0)
                    ::kill(pid, signal);
            QFile::remove(folder + name);
        }
    }

private:
    QString folder;
};

// The lines of one section ("$ resolv.conf" and what follows) of a network snapshot.
QByteArray fileOf(const QString& snapshot, const QString& section) {
    const QString start = "$ " + section + '\n';
    const qsizetype from = snapshot.indexOf(start) + start.size();
    const qsizetype to = snapshot.indexOf("\n$ ", from);
    return snapshot.mid(from, to < 0 ? -1 : to - from + 1).toUtf8();
}

// The longest line of settings (addresses, MTU, table, DNS) the service keeps in its record.
constexpr int longestSettingLine = 1024;

// A DNS value whose setting line "DNS = <value>" is exactly `lineLength` characters long: the
// tunnel's DNS server and search domains of up to 200 characters.
QString dnsValueFor(int lineLength) {
    const QString server = LeakProbe::tunnelDnsServer().toString();
    QStringList entries{server};
    int left = lineLength - int(QString("DNS = " + server).size());
    for (char letter = 'a'; left > 0; ++letter) {
        const int length = std::min(left - 2, 200);
        QString domain;
        while (length - domain.size() > 63)
            domain += QString(50, QChar(letter)) + u'.';
        entries.append(domain + QString(length - domain.size(), u'z'));
        left -= length + 2;
    }
    return entries.join(", ");
}

} // namespace

class TestRecoveryE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void connectedOnlyOnceTheServerShookHands();
    void engineEndingIsReplacedWhileBlocked();
    void silentServerReportsReconnect();
    void serviceStopLeavesTheTunnelForTheNextRun_data();
    void serviceStopLeavesTheTunnelForTheNextRun();
    void incompleteTunnelIsNeverAdopted_data();
    void incompleteTunnelIsNeverAdopted();
    void crashInAPhaseIsNeverAdopted_data();
    void crashInAPhaseIsNeverAdopted();
    void tearDownRemovesWhatAStopLeft();
    void longestSettingsSurviveARestart_data();
    void longestSettingsSurviveARestart();
    void failedSwitchKeepsTrafficBlocked_data();
    void failedSwitchKeepsTrafficBlocked();
    void leftoversWithoutARecordAreRemoved_data();
    void leftoversWithoutARecordAreRemoved();
    void refusesABadStaleTime_data();
    void refusesABadStaleTime();

private:
    QString fullTunnel() const;
    bool startService();
    bool connectThroughTheTunnel(ServiceClient& client);

    QString baseline;
    WireGuardKeyPair keys;
    QString runDir;
    std::unique_ptr<ToolBlocker> blocker;
    std::unique_ptr<TunneldProcess> tunneld;
    int run = 0;
};

void TestRecoveryE2e::initTestCase() {
    if (geteuid() != 0)
        QSKIP("needs root");
    QVERIFY2(NetnsTopology::available(), "run through tests/support/netns/with_topology");
    QVERIFY2(runTool("nft", {"--version"}).ok(), "needs nft (Debian's nftables)");
    QVERIFY(!tunnelInterfaceExists());
}

void TestRecoveryE2e::init() {
    runDir = QDir::tempPath() + QStringLiteral("/recovery-%1").arg(++run);
    QVERIFY(QDir().mkpath(runDir));
    ::chmod(QFile::encodeName(runDir).constData(), 0755);
    baseline = networkSnapshot();
    blocker = std::make_unique<ToolBlocker>(runDir + "/tools");
    tunneld = std::make_unique<TunneldProcess>(ZELMORA_TUNNELD_PATH, runDir + "/tunnel.sock",
                                               runDir + "/state");
    tunneld->setExtraArguments({"--stale-handshake-seconds", QString::number(staleSeconds)});
    tunneld->setEnvironment(blocker->environment());
    QVERIFY(startService());
    keys = WireGuardKeyPair::generate();
    QVERIFY(NetnsTopology::addServerPeer(keys.publicKey, serverAllowedIps));
}

void TestRecoveryE2e::cleanup() {
    blocker->release();
    if (tunneld->running()) {
        ServiceClient client(tunneld->socketPath());
        client.request("stop");
        QVERIFY(tunneld->terminate());
    }
    tunneld.reset();
    // Whatever a failed case left goes, as the package's removal would take it away.
    const ToolResult sweep =
        runTool(ZELMORA_TUNNELD_PATH, {"--tear-down", "--state-dir", runDir + "/state"});
    QCOMPARE(sweep.exitCode, 0);
    blocker.reset();
    NetnsTopology::removeServerPeer(keys.publicKey);
    QVERIFY(!tunnelInterfaceExists());
    QCOMPARE(localEngines().size(), 0);
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

// Both families and DNS, so that every step of bring-up runs, the firewall included.
QString TestRecoveryE2e::fullTunnel() const {
    return NetnsTopology::clientConfig(keys, "0.0.0.0/0, ::/0", NetnsTopology::serverPublicKey(),
                                       "Address = " + tunnelAddress6 + "/128\nDNS = " +
                                           LeakProbe::tunnelDnsServer().toString() + "\n");
}

bool TestRecoveryE2e::startService() {
    return tunneld->start();
}

bool TestRecoveryE2e::connectThroughTheTunnel(ServiceClient& client) {
    if (!client.request("start", {{"config", fullTunnel()}}).value("ok").toBool())
        return false;
    // The service says connected only once the server has answered.
    Traffic traffic;
    return client.waitForStage("connected");
}

void TestRecoveryE2e::connectedOnlyOnceTheServerShookHands() {
    ServiceClient client(tunneld->socketPath());
    // Only the host behind the server goes through the tunnel, and the test sends it nothing:
    // the service itself asks WireGuard for the handshake.
    const QString config = NetnsTopology::clientConfig(keys, NetnsTopology::hostBehind() + "/32");
    QVERIFY(client.request("start", {{"config", config}}).value("ok").toBool());
    QCOMPARE(client.stages.first(), QString("connecting"));
    QVERIFY(client.waitForStage("connected"));
    const ToolResult handshakes = runTool("wg", {"show", interfaceName, "latest-handshakes"});
    QVERIFY2(!handshakes.output.trimmed().endsWith("\t0"), handshakes.output.constData());
    QVERIFY(client.request("stop").value("ok").toBool());
}

void TestRecoveryE2e::engineEndingIsReplacedWhileBlocked() {
    LeakProbe probe;
    QVERIFY(probe.installed());
    ServiceClient client(tunneld->socketPath());
    QVERIFY(client.isConnected());
    QVERIFY(connectThroughTheTunnel(client));
    const quint32 mark = engineMark();
    const QList<pid_t> engines = localEngines();
    QCOMPARE(engines.size(), 1);

    // The service is held while the new engine comes up, right after its keys, so the gap can be
    // looked at.
    blocker->stopAt("^new engine: keys$");
    client.stages.clear();
    ::kill(engines.first(), SIGKILL);
    QVERIFY(client.waitForStage("reconnect"));
    QVERIFY(blocker->waitUntilStopped());
    QVERIFY(!localEngines().contains(engines.first()));
    // The routing rules stayed: the tunnel was not taken down, and nothing gets out meanwhile.
    QVERIFY(runTool("ip", {"-4", "rule", "show"}).output.contains("suppress_prefixlength 0"));
    const QString leaks = leaksOutsideTheTunnel(probe, mark);
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks));

    blocker->release();
    {
        Traffic traffic;
        QVERIFY(client.waitForStage("connected"));
    }
    QCOMPARE(client.stages.first(), QString("reconnect"));
    QVERIFY(!client.stages.contains("disconnected"));
    QCOMPARE(localEngines().size(), 1);
    QCOMPARE(client.stage(), QString("connected"));

    QVERIFY(client.request("stop").value("ok").toBool());
    QCOMPARE(client.stages.last(), QString("disconnected"));
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

void TestRecoveryE2e::silentServerReportsReconnect() {
    LeakProbe probe;
    QVERIFY(probe.installed());
    ServiceClient client(tunneld->socketPath());
    QVERIFY(connectThroughTheTunnel(client));
    const quint32 mark = engineMark();

    // The server forgets the client: nothing it sends is answered any more.
    QVERIFY(NetnsTopology::removeServerPeer(keys.publicKey));
    client.stages.clear();
    {
        Traffic traffic;
        QVERIFY(client.waitForStage("reconnect", (staleSeconds + 10) * 1000));
    }
    QCOMPARE(client.stage(), QString("reconnect"));
    QVERIFY(tunnelInterfaceExists());
    const QString leaks = leaksOutsideTheTunnel(probe, mark);
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks));
    QVERIFY(client.request("recheck").value("ok").toBool());
    QCOMPARE(client.stage(), QString("reconnect"));

    // Once the server knows it again, WireGuard's next handshake brings connected back.
    QVERIFY(NetnsTopology::addServerPeer(keys.publicKey, serverAllowedIps));
    {
        Traffic traffic;
        QVERIFY(client.waitForStage("connected", 40000));
    }
    QVERIFY(!client.stages.contains("disconnected"));
}

void TestRecoveryE2e::serviceStopLeavesTheTunnelForTheNextRun_data() {
    QTest::addColumn<bool>("crash");
    QTest::newRow("SIGKILL") << true;
    QTest::newRow("SIGTERM, as a restart or an upgrade does") << false;
}

void TestRecoveryE2e::serviceStopLeavesTheTunnelForTheNextRun() {
    QFETCH(bool, crash);
    LeakProbe probe;
    QVERIFY(probe.installed());
    quint32 mark = 0;
    {
        ServiceClient client(tunneld->socketPath());
        QVERIFY(connectThroughTheTunnel(client));
        mark = engineMark();
        const QString up = networkSnapshot();
        const QList<pid_t> engines = localEngines();
        if (crash)
            tunneld->kill();
        else
            QVERIFY(tunneld->terminate());
        // Tunnel, engine and rules stay while no service runs.
        QVERIFY(tunnelInterfaceExists());
        QCOMPARE(localEngines(), engines);
        QVERIFY2(networkSnapshot() == up, qPrintable(snapshotDifference(up, networkSnapshot())));
        QVERIFY(QFile::exists(runDir + "/state/tunnel.json"));
        const QString leaks = leaksOutsideTheTunnel(probe, mark);
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks));
    }

    // The next run, with the usual stale time: its handshake is fresh.
    tunneld->setExtraArguments({});
    QVERIFY(startService());
    ServiceClient client(tunneld->socketPath());
    QVERIFY(client.isConnected());
    QCOMPARE(client.stage(), QString("connected"));
    // Still carrying traffic, and still the user's to end.
    const ToolResult ping = runTool("ping", {"-c", "1", "-W", "5", NetnsTopology::hostBehind()});
    QVERIFY2(ping.ok(), ping.output.constData());
    const QString leaks = leaksOutsideTheTunnel(probe, mark);
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks));
    // The adopted tunnel gets a new engine too, from the configuration read back from the engine.
    const QList<pid_t> engines = localEngines();
    QCOMPARE(engines.size(), 1);
    ::kill(engines.first(), SIGKILL);
    QVERIFY(client.waitForStage("reconnect"));
    {
        Traffic traffic;
        QVERIFY(client.waitForStage("connected"));
    }
    QVERIFY(client.request("stop").value("ok").toBool());
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

void TestRecoveryE2e::incompleteTunnelIsNeverAdopted_data() {
    QTest::addColumn<QString>("program");
    QTest::addColumn<QStringList>("arguments"); // what goes missing while no service runs
    QTest::newRow("the interface") << "ip" << QStringList{"link", "del", interfaceName};
    QTest::newRow("a routing rule")
        << "ip" << QStringList{"-6", "rule", "del", "table", "main", "suppress_prefixlength", "0"};
    QTest::newRow("the firewall table")
        << "nft" << QStringList{"delete", "table", "inet", "zelmora"};
    QTest::newRow("the DNS settings") << "cp" << QStringList{"/dev/null", "/etc/resolv.conf"};
}

void TestRecoveryE2e::incompleteTunnelIsNeverAdopted() {
    QFETCH(QString, program);
    QFETCH(QStringList, arguments);
    LeakProbe probe;
    QVERIFY(probe.installed());
    quint32 mark = 0;
    {
        ServiceClient client(tunneld->socketPath());
        QVERIFY(connectThroughTheTunnel(client));
        mark = engineMark();
    }
    tunneld->kill();
    const ToolResult broken = runTool(program, arguments);
    QVERIFY2(broken.ok(), broken.error.constData());

    // The rest is removed, the file the tunnel replaced comes back as it was, and the firewall
    // table of the tunnel that protected traffic stays (or comes back): blocked, not open.
    QVERIFY(startService());
    ServiceClient client(tunneld->socketPath());
    QCOMPARE(client.stage(), QString("blocked"));
    QVERIFY(!tunnelInterfaceExists());
    QCOMPARE(localEngines().size(), 0);
    QVERIFY(runTool("nft", {"list", "table", "inet", "zelmora"}).ok());
    QCOMPARE(runTool("cat", {"/etc/resolv.conf"}).output, fileOf(baseline, "resolv.conf"));
    const QString leaks = leaksOutsideTheTunnel(probe, mark);
    QVERIFY2(leaks.isEmpty(), qPrintable(leaks));

    // Only the user's stop opens the network again.
    QVERIFY(client.request("stop").value("ok").toBool());
    QCOMPARE(client.stage(), QString("disconnected"));
    QVERIFY(!QFile::exists(runDir + "/state/tunnel.json"));
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

void TestRecoveryE2e::crashInAPhaseIsNeverAdopted_data() {
    QTest::addColumn<bool>("duringStop");
    QTest::addColumn<QString>("pattern"); // of the step the service is killed right after
    QTest::newRow("bring-up: the firewall goes up first") << false << "^bring-up: firewall$";
    QTest::newRow("bring-up: the interface is created") << false << "^ip link add";
    QTest::newRow("bring-up: the keys are set") << false << "^bring-up: keys$";
    QTest::newRow("bring-up: addresses, routes and rules of IPv4") << false << "^ip -4 -batch";
    QTest::newRow("bring-up: the last step before up") << false << "^ip -6 -batch";
    QTest::newRow("tear-down: the first rule goes") << true << "^ip -4 rule del";
    QTest::newRow("tear-down: the interface goes") << true << "^ip link del";
    QTest::newRow("tear-down: the firewall goes last") << true << "^tear-down: firewall$";
}

void TestRecoveryE2e::crashInAPhaseIsNeverAdopted() {
    QFETCH(bool, duringStop);
    QFETCH(QString, pattern);
    {
        ServiceClient client(tunneld->socketPath());
        QVERIFY(client.isConnected());
        if (duringStop) {
            QVERIFY(connectThroughTheTunnel(client));
            blocker->stopAt(pattern);
            client.send("stop");
        } else {
            blocker->stopAt(pattern);
            client.send("start", {{"config", fullTunnel()}});
        }
        QVERIFY2(blocker->waitUntilStopped(), "the step was never reached");
        tunneld->kill();
        blocker->release();
    }

    QVERIFY(startService());
    ServiceClient client(tunneld->socketPath());
    QVERIFY(client.isConnected());
    QCOMPARE(client.stage(), QString("disconnected"));
    QVERIFY(!tunnelInterfaceExists());
    QCOMPARE(localEngines().size(), 0);
    QVERIFY(!QFile::exists(runDir + "/state/tunnel.json"));
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

void TestRecoveryE2e::tearDownRemovesWhatAStopLeft() {
    {
        ServiceClient client(tunneld->socketPath());
        QVERIFY(connectThroughTheTunnel(client));
    }
    QVERIFY(tunneld->terminate());
    QVERIFY(tunnelInterfaceExists());
    // What the package's removal runs once the service has stopped.
    const ToolResult result =
        runTool(ZELMORA_TUNNELD_PATH, {"--tear-down", "--state-dir", runDir + "/state"});
    QVERIFY2(result.ok(), result.error.constData());
    QVERIFY(!tunnelInterfaceExists());
    QCOMPARE(localEngines().size(), 0);
    QVERIFY(!QFile::exists(runDir + "/state/tunnel.json"));
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

void TestRecoveryE2e::longestSettingsSurviveARestart_data() {
    QTest::addColumn<int>("dnsLineLength");
    QTest::newRow("the longest DNS line kept") << longestSettingLine;
    QTest::newRow("one character more") << longestSettingLine + 1;
}

// Whatever the service accepts, a restarted service reads back from its record and adopts.
void TestRecoveryE2e::longestSettingsSurviveARestart() {
    QFETCH(int, dnsLineLength);
    const QString config = NetnsTopology::clientConfig(
        keys, "0.0.0.0/0, ::/0", NetnsTopology::serverPublicKey(),
        "Address = " + tunnelAddress6 + "/128\nDNS = " + dnsValueFor(dnsLineLength) + "\n");
    ServiceClient client(tunneld->socketPath());
    const QJsonObject answer = client.request("start", {{"config", config}});
    if (dnsLineLength > longestSettingLine) {
        QCOMPARE(answer.value("ok").toBool(true), false);
        QCOMPARE(answer.value("code").toString(), QString("config-refused"));
        const QString error = answer.value("error").toString();
        QVERIFY2(error.contains(QString("DNS is too long: its values take %1 characters together, "
                                        "the tunnel service keeps at most %2")
                                    .arg(dnsLineLength)
                                    .arg(longestSettingLine)),
                 qPrintable(error));
        QVERIFY(!tunnelInterfaceExists());
        QVERIFY2(networkSnapshot() == baseline,
                 qPrintable(snapshotDifference(baseline, networkSnapshot())));
        return;
    }
    QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
    {
        Traffic traffic;
        QVERIFY(client.waitForStage("connected"));
    }
    QVERIFY(tunneld->terminate());
    QVERIFY(startService());
    ServiceClient next(tunneld->socketPath());
    QCOMPARE(next.stage(), QString("connected"));
    const ToolResult ping = runTool("ping", {"-c", "1", "-W", "5", NetnsTopology::hostBehind()});
    QVERIFY2(ping.ok(), ping.output.constData());
    QVERIFY(next.request("stop").value("ok").toBool());
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

void TestRecoveryE2e::failedSwitchKeepsTrafficBlocked_data() {
    QTest::addColumn<QString>("serverName");
    QTest::addColumn<bool>("resolves");
    // The name is looked up through the tunnel that is up, before anything of it changes.
    QTest::newRow("the new server's name is known") << "vpn.zelmora.test" << true;
    QTest::newRow("the new server's name is unknown") << "nowhere.zelmora.test" << false;
}

// A switch to a server given by name, from a full tunnel that carries the look-up to its own DNS
// server (here one on this machine's loopback, which the firewall lets through).
void TestRecoveryE2e::failedSwitchKeepsTrafficBlocked() {
    QFETCH(QString, serverName);
    QFETCH(bool, resolves);
    DnsResponder names;
    QVERIFY(names.listening());
    names.answer("vpn.zelmora.test",
                 QHostAddress(NetnsTopology::serverEndpoint().section(':', 0, 0)));
    LeakProbe probe;
    QVERIFY(probe.installed());
    const QString withOwnDns = "Address = " + tunnelAddress6 + "/128\nDNS = 127.0.0.1\n";
    ServiceClient client(tunneld->socketPath());
    QVERIFY(client
                .request("start", {{"config", NetnsTopology::clientConfig(
                                                  keys, "0.0.0.0/0, ::/0",
                                                  NetnsTopology::serverPublicKey(), withOwnDns)}})
                .value("ok")
                .toBool());
    {
        Traffic traffic;
        QVERIFY(client.waitForStage("connected"));
    }
    const quint32 mark = engineMark();

    QString switched = NetnsTopology::clientConfig(keys, "0.0.0.0/0, ::/0",
                                                   NetnsTopology::serverPublicKey(), withOwnDns);
    switched.replace(NetnsTopology::serverEndpoint(),
                     serverName + ':' + NetnsTopology::serverEndpoint().section(':', 1));
    client.stages.clear();
    const QJsonObject answer = client.request("start", {{"config", switched}});
    QVERIFY(names.queriesFor(serverName) > 0);
    if (resolves) {
        QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
        Traffic traffic;
        QVERIFY(client.waitForStage("connected"));
    } else {
        QCOMPARE(answer.value("ok").toBool(true), false);
        QVERIFY2(answer.value("error").toString().contains(serverName),
                 qPrintable(answer.value("error").toString()));
        QVERIFY(client.waitForStage("blocked"));
        QVERIFY(!client.stages.contains("disconnected"));
        QCOMPARE(client.stage(), QString("blocked"));
        QVERIFY(!tunnelInterfaceExists());
        QCOMPARE(localEngines().size(), 0);
        QString leaks = leaksOutsideTheTunnel(probe, mark);
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks));
        // A restarted service comes back blocked, not open.
        QVERIFY(tunneld->terminate());
        QVERIFY(startService());
        ServiceClient next(tunneld->socketPath());
        QCOMPARE(next.stage(), QString("blocked"));
        leaks = leaksOutsideTheTunnel(probe, mark);
        QVERIFY2(leaks.isEmpty(), qPrintable(leaks));
        QVERIFY(next.request("stop").value("ok").toBool());
        QCOMPARE(next.stage(), QString("disconnected"));
        QVERIFY2(networkSnapshot() == baseline,
                 qPrintable(snapshotDifference(baseline, networkSnapshot())));
        return;
    }
    QVERIFY(client.request("stop").value("ok").toBool());
    QCOMPARE(client.stage(), QString("disconnected"));
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

void TestRecoveryE2e::leftoversWithoutARecordAreRemoved_data() {
    QTest::addColumn<QByteArray>("record"); // what the record file holds; empty: it is gone
    QTest::addColumn<bool>("byTearDown");
    QTest::newRow("lost record, service start") << QByteArray() << false;
    QTest::newRow("unreadable record, service start") << QByteArray("{\"phase\":") << false;
    QTest::newRow("lost record, --tear-down") << QByteArray() << true;
    QTest::newRow("unreadable record, --tear-down") << QByteArray("{\"phase\":") << true;
}

void TestRecoveryE2e::leftoversWithoutARecordAreRemoved() {
    QFETCH(QByteArray, record);
    QFETCH(bool, byTearDown);
    {
        ServiceClient client(tunneld->socketPath());
        QVERIFY(connectThroughTheTunnel(client));
    }
    tunneld->kill();
    const QString recordPath = runDir + "/state/tunnel.json";
    QVERIFY(QFile::remove(recordPath));
    if (!record.isEmpty()) {
        QFile file(recordPath);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(record);
    }
    // Interface, engine, rules, firewall and resolv.conf of the tunnel are all still there.
    QVERIFY(tunnelInterfaceExists());
    QVERIFY(runTool("ip", {"-4", "rule", "show"}).output.contains("suppress_prefixlength 0"));

    if (byTearDown) {
        const ToolResult result =
            runTool(ZELMORA_TUNNELD_PATH, {"--tear-down", "--state-dir", runDir + "/state"});
        QVERIFY2(result.ok(), result.error.constData());
    } else {
        QVERIFY(startService());
    }
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY(QTest::qWaitFor([] { return localEngines().isEmpty(); }, 10000));
    QVERIFY(!QFile::exists(recordPath));
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
    if (byTearDown)
        return;
    // Nothing is in the way of the next tunnel.
    ServiceClient client(tunneld->socketPath());
    QCOMPARE(client.stage(), QString("disconnected"));
    QVERIFY(connectThroughTheTunnel(client));
    QVERIFY(client.request("stop").value("ok").toBool());
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
}

void TestRecoveryE2e::refusesABadStaleTime_data() {
    QTest::addColumn<QString>("seconds");
    for (const char* value : {"0", "-5", "soon", "86401", "1e3"})
        QTest::newRow(value) << QString::fromLatin1(value);
}

void TestRecoveryE2e::refusesABadStaleTime() {
    QFETCH(QString, seconds);
    const ToolResult result = runTool(ZELMORA_TUNNELD_PATH, {"--socket", runDir + "/other.sock",
                                                             "--state-dir", runDir + "/other-state",
                                                             "--stale-handshake-seconds", seconds});
    QCOMPARE(result.exitCode, 2);
    QVERIFY2(result.error.contains("--stale-handshake-seconds takes a number of seconds"),
             result.error.constData());
    QVERIFY(!QFile::exists(runDir + "/other.sock"));
}

QTEST_GUILESS_MAIN(TestRecoveryE2e)
#include "test_recovery_e2e.moc"
