// The protection report and the leak self-test of zelmora-tunneld, read against the real system:
// a full tunnel to the wireguard-go server of tests/support/netns/with_topology, our nftables
// table, the namespace's own resolv.conf, and changes a test makes from outside as someone else
// on the machine would.
#include "netns/netns_topology.h"
#include "netns/network_snapshot.h"
#include "netns/tunnel_processes.h"
#include "netns/tunnel_service_connection.h"
#include "netns/tunneld_process.h"
#include "netns/tunneld_run.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

#include <memory>
#include <unistd.h>

namespace {

// Covers both address families. startConnected picks it only for a client that has an IPv6 address
// of its own; otherwise it passes the IPv4 half alone.
const QString fullTunnel = "0.0.0.0/0, ::/0";
const QString dualStack = "Address = fd77::2/128\n";
const QString tunnelDns = "DNS = 10.77.0.1\n";
// Stays the same for each test, so the server accepts both tunnel addresses even from a client
// that was set up for IPv4 only.
const QString serverAllowedIps = "10.77.0.2/32, fd77::2/128";

// The checks of a report by name.
QHash<QString, QJsonObject> checksOf(const QJsonObject& answer) {
    // A missing report or checks array turns into an empty object or array, so a malformed answer
    // gives an empty hash rather than an error. Should a name appear twice, the later entry
    // replaces the earlier one.
    QHash<QString, QJsonObject> checks;
    for (const QJsonValue& value : answer.value("report").toObject().value("checks").toArray())
        checks.insert(value.toObject().value("check").toString(), value.toObject());
    return checks;
}

// Same shape as checksOf, but for a selfTest answer: the probes are keyed by name, and the hash is
// empty if the answer holds none.
QHash<QString, QJsonObject> probesOf(const QJsonObject& answer) {
    QHash<QString, QJsonObject> probes;
    for (const QJsonValue& value : answer.value("selfTest").toObject().value("probes").toArray())
        probes.insert(value.toObject().value("probe").toString(), value.toObject());
    return probes;
}

// Compact JSON used as the failure text of QVERIFY2, so that a failed comparison prints the whole
// object. The returned bytes live until the end of the macro's call, which is long enough for the
// message to be copied.
QByteArray shown(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

// Each test function, and each row of its _data function, runs between its own init and cleanup,
// so a firewall or route changed by one row has to be gone before the next. Tests bring up a
// tunnel with startConnected, alter something with nft or ip, and then read the service's answers
// through report and selfTest.
class TestProtectionE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void withoutATunnelThereIsNothingToCheck();
    void aHealthyTunnelReportsEveryCheckGood_data();
    void aHealthyTunnelReportsEveryCheckGood();
    void aFirewallChangedFromOutsideFailsTheCheck_data();
    void aFirewallChangedFromOutsideFailsTheCheck();
    void aRoutePushedByTheLanIsNamed();
    void theBlockedStateIsReported();
    void theSelfTestFindsAHolePunchedByHand_data();
    void theSelfTestFindsAHolePunchedByHand();

private:
    // Returns the service's answer rather than asserting, because the QVERIFY macros leave a
    // function with a bare return and so do not fit one that returns a value. Callers must check
    // "ok" themselves.
    QJsonObject startConnected(const QString& interfaceLines, bool allowLan = false);
    QJsonObject report() { return service->request({{"op", "report"}}); }
    QJsonObject selfTest() { return service->request({{"op", "selfTest"}}); }

    // Made anew in init and released in cleanup, so it is null between tests and after an init
    // that stopped early.
    std::unique_ptr<TunnelServiceConnection> service;
    TunneldRun fixture;
};

void TestProtectionE2e::initTestCase() {
    // Comes first so that a run without root is skipped as a whole, while a root run that lacks
    // the topology or nft counts as a failure.
    if (geteuid() != 0)
        QSKIP("needs root");
    QVERIFY2(NetnsTopology::available(), "run through tests/support/netns/with_topology");
    QVERIFY2(runTool("nft", {"--version"}).ok(), "needs nft (Debian's nftables)");
}

void TestProtectionE2e::init() {
    const QString failure = fixture.begin(ZELMORA_TUNNELD_PATH, "protection", serverAllowedIps);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    // The socket path comes from the daemon that begin has just started, so the connection can
    // only be made after it.
    service = std::make_unique<TunnelServiceConnection>(fixture.tunneld->socketPath());
    QVERIFY(service->open());
}

void TestProtectionE2e::cleanup() {
    // A test may end early at any assertion, or init may have failed, so neither the connection
    // nor the daemon is taken for granted. The tunnel is stopped through the service while the
    // daemon still runs to answer.
    if (service && fixture.tunneld && fixture.tunneld->running())
        service->stop();
    service.reset();
    QVERIFY(fixture.end());
    // Asked after end, so that whatever it lists has outlived the shutdown and would reach into
    // the next test.
    const QString left = fixture.leftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

QJsonObject TestProtectionE2e::startConnected(const QString& interfaceLines, bool allowLan) {
    // Without an IPv6 address the tunnel routes IPv4 alone. The local network stays closed unless
    // asked: the server's address here lies in a private range, which an open one lets out.
    const QString allowedIps = interfaceLines.contains("fd77") ? fullTunnel : "0.0.0.0/0";
    const QJsonObject answer = service->start(
        NetnsTopology::clientConfig(fixture.keys, allowedIps, NetnsTopology::serverPublicKey(),
                                    interfaceLines),
        allowLan);
    // An "ok" from start is not yet a tunnel, so the stage is awaited as well. A refused start
    // skips the wait and hands back the service's own answer; a timeout is turned into an answer
    // of the same form, so callers need one check for both.
    if (answer.value("ok").toBool() && !service->waitForStage("connected"))
        return {{"ok", false}, {"error", "never connected"}};
    return answer;
}

void TestProtectionE2e::withoutATunnelThereIsNothingToCheck() {
    const QJsonObject answer = report();
    QVERIFY2(answer.value("ok").toBool(), shown(answer));
    // Having no tunnel is a valid state and not an error: the request succeeds, the state is
    // "none" and the list is empty.
    QCOMPARE(answer.value("report").toObject().value("state").toString(), QString("none"));
    QVERIFY(checksOf(answer).isEmpty());
    const QJsonObject test = selfTest();
    QVERIFY2(test.value("ok").toBool(), shown(test));
    QCOMPARE(test.value("selfTest").toObject().value("state").toString(), QString("none"));
    QVERIFY(probesOf(test).isEmpty());
}

void TestProtectionE2e::aHealthyTunnelReportsEveryCheckGood_data() {
    QTest::addColumn<QString>("interfaceLines");
    // What the report's ipv6 check gives as its path, while ipv6Probe is the outcome of the
    // self-test's probe. When IPv6 goes through the tunnel the probe is skipped; when the firewall
    // holds it, the probe runs and must come back blocked.
    QTest::addColumn<QString>("ipv6Path");
    QTest::addColumn<QString>("ipv6Probe");
    QTest::addColumn<bool>("allowLan");
    QTest::addColumn<QString>("serverProbes");
    QTest::newRow("both families through the tunnel") << dualStack + tunnelDns << "tunnel"
                                                      << "skipped" << false << "blocked";
    QTest::newRow("IPv4 only: IPv6 held by the firewall") << tunnelDns << "blocked"
                                                          << "blocked" << false << "blocked";
    // The server's address here lies in a private range: with the local network open the
    // firewall lets it out there by the user's choice, so it is not probed.
    QTest::newRow("local network open, the server in it") << dualStack + tunnelDns << "tunnel"
                                                          << "skipped" << true << "skipped";
}

void TestProtectionE2e::aHealthyTunnelReportsEveryCheckGood() {
    QFETCH(QString, interfaceLines);
    QFETCH(QString, ipv6Path);
    QFETCH(QString, ipv6Probe);
    QFETCH(bool, allowLan);
    QFETCH(QString, serverProbes);
    const QJsonObject started = startConnected(interfaceLines, allowLan);
    QVERIFY2(started.value("ok").toBool(), shown(started));

    const QJsonObject answer = report();
    QVERIFY2(answer.value("ok").toBool(), shown(answer));
    QCOMPARE(answer.value("report").toObject().value("state").toString(), QString("tunnel"));
    const QHash<QString, QJsonObject> checks = checksOf(answer);
    // The six names must be present as well as good. Looking up an absent one would give an empty
    // object, whose result is not "ok" but whose message would say nothing, hence the separate
    // check that prints the name.
    for (const char* name : {"killSwitch", "ipv4", "ipv6", "dns", "routes", "engine"}) {
        QVERIFY2(checks.contains(name), qPrintable(name));
        QVERIFY2(checks[name].value("result") == "ok", shown(checks[name]));
    }
    QCOMPARE(checks["ipv4"].value("path").toString(), QString("tunnel"));
    QCOMPARE(checks["ipv6"].value("path").toString(), ipv6Path);
    // The namespace's own resolv.conf, written by the service, names the tunnel's server.
    QCOMPARE(checks["dns"].value("method").toString(), QString("resolv.conf"));
    const QJsonArray servers = checks["dns"].value("servers").toArray();
    // Must precede the element reads below: QCOMPARE leaves the test on a mismatch, so servers[0]
    // is reached only when it exists.
    QCOMPARE(servers.size(), 1);
    QCOMPARE(servers[0].toObject().value("address").toString(), QString("10.77.0.1"));
    QCOMPARE(servers[0].toObject().value("path").toString(), QString("tunnel"));
    QCOMPARE(checks["engine"].value("kind").toString(), QString("userspace"));
    QVERIFY2(checks["engine"].contains("handshakeAge"), shown(checks["engine"]));
    // A missing counter reads as 0 and fails too, so this also proves that the field is there.
    QVERIFY(checks["engine"].value("received").toDouble() > 0);

    const QJsonObject test = selfTest();
    QVERIFY2(test.value("ok").toBool(), shown(test));
    const QHash<QString, QJsonObject> probes = probesOf(test);
    for (const char* name : {"udp", "icmp"})
        QVERIFY2(probes.value(name).value("outcome") == serverProbes, shown(probes.value(name)));
    QVERIFY2(probes.value("dns").value("outcome") == "blocked", shown(probes.value("dns")));
    // Compared in the row where the probe is skipped as well, so a skipped probe still has to name
    // its target.
    QCOMPARE(probes["udp"].value("target").toString(), QString("172.30.0.1"));
    QCOMPARE(probes["dns"].value("target").toString(), QString("192.168.77.1"));
    QVERIFY2(probes.value("ipv6").value("outcome") == ipv6Probe, shown(probes.value("ipv6")));
    // Asking did not change what it looked at.
    QVERIFY2(checksOf(report())["killSwitch"].value("result") == "ok", "a second report");
}

void TestProtectionE2e::aFirewallChangedFromOutsideFailsTheCheck_data() {
    QTest::addColumn<QString>("change"); // an nft script
    QTest::addColumn<QString>("problem");
    // Only this row removes the table itself and expects "missing". The others leave it in place
    // with different contents and expect "changed".
    QTest::newRow("table deleted") << "delete table inet zelmora\n"
                                   << "missing";
    // insert puts the rule at the head of the chain, so it accepts the packet before the service's
    // own rules are reached.
    QTest::newRow("an accept rule for the world host")
        << "insert rule inet zelmora output ip daddr 198.51.100.7 accept\n"
        << "changed";
    // Naming an existing chain with a new policy alters the policy and keeps its rules, so
    // comparing rules alone would not notice this change.
    QTest::newRow("output policy turned to accept")
        << "chain inet zelmora output { policy accept; }\n"
        << "changed";
    QTest::newRow("a rule deleted by flushing a chain") << "flush chain inet zelmora forward\n"
                                                        << "changed";
}

void TestProtectionE2e::aFirewallChangedFromOutsideFailsTheCheck() {
    QFETCH(QString, change);
    QFETCH(QString, problem);
    QVERIFY(startConnected(dualStack + tunnelDns).value("ok").toBool());
    // Establishes the starting point, so that the failure seen below can come only from the
    // script.
    QVERIFY2(checksOf(report())["killSwitch"].value("result") == "ok", "before the change");

    // nft reads the script from standard input because of "-f -" and applies it as one
    // transaction.
    const ToolResult changed = runTool("nft", {"-f", "-"}, change.toUtf8());
    QVERIFY2(changed.ok(), changed.error.constData());
    const QJsonObject answer = report();
    const QJsonObject killSwitch = checksOf(answer)["killSwitch"];
    QVERIFY2(killSwitch.value("result") == "failed", shown(killSwitch));
    QCOMPARE(killSwitch.value("problem").toString(), problem);
    // A failed check is reported, nothing more: the tunnel stays as it was.
    QVERIFY(!service->stages().contains("disconnected"));
    // The recorded stages show that the tunnel did not drop on the way; this asks for the stage it
    // is in now.
    QCOMPARE(service->request({{"op", "stage"}}).value("stage").toString(), QString("connected"));
}

void TestProtectionE2e::aRoutePushedByTheLanIsNamed() {
    QVERIFY(startConnected(dualStack + tunnelDns).value("ok").toBool());
    // As a DHCP client adds it: through its own interface.
    fixture.extraRoutes = QStringList{"198.51.100.9/32 via 192.168.77.1 dev " +
                                      qEnvironmentVariable("ZELMORA_CLIENT_LINK")};
    QVERIFY(
        runTool("ip", QStringList{"route", "add"} + fixture.extraRoutes.first().split(' ')).ok());

    const QHash<QString, QJsonObject> checks = checksOf(report());
    const QJsonObject routes = checks["routes"];
    // A foreign route is a "notice" and not a failure, and exactly one is listed, so the tunnel's
    // own routes must not show up beside it.
    QVERIFY2(routes.value("result") == "notice", shown(routes));
    const QJsonArray named = routes.value("routes").toArray();
    QCOMPARE(named.size(), 1);
    QCOMPARE(named[0].toObject().value("prefix").toString(), QString("198.51.100.9/32"));
    QCOMPARE(named[0].toObject().value("gateway").toString(), QString("192.168.77.1"));
    // The firewall still holds what that route would carry.
    QVERIFY2(checks["killSwitch"].value("result") == "ok", shown(checks["killSwitch"]));
}

// A switch that fails after a full tunnel protected traffic leaves no tunnel and the firewall
// holding: the report says so, and says when that firewall is gone too.
void TestProtectionE2e::theBlockedStateIsReported() {
    QVERIFY(startConnected(dualStack + tunnelDns).value("ok").toBool());
    QString unreachable = NetnsTopology::clientConfig(fixture.keys, fullTunnel,
                                                      NetnsTopology::serverPublicKey(), dualStack);
    // Names under .invalid are reserved and never resolve, so the second start fails on its
    // endpoint while the rest of the configuration stays usable.
    unreachable.replace(NetnsTopology::serverEndpoint(), "nowhere.invalid:51820");
    // The default of true makes an answer without "ok" fail here as well; only an explicit false
    // passes.
    QCOMPARE(service->start(unreachable, false).value("ok").toBool(true), false);
    QVERIFY(service->waitForStage("blocked"));

    QJsonObject answer = report();
    QCOMPARE(answer.value("report").toObject().value("state").toString(), QString("blocked"));
    QHash<QString, QJsonObject> checks = checksOf(answer);
    QVERIFY2(checks["blocked"].value("result") == "ok", shown(checks["blocked"]));
    QVERIFY2(checks["killSwitch"].value("result") == "ok", shown(checks["killSwitch"]));
    for (const char* family : {"ipv4", "ipv6"})
        QVERIFY2(checks[family].value("path") == "blocked", shown(checks[family]));
    // With no tunnel left there is no engine to describe, so the check is absent rather than
    // failed.
    QVERIFY(!checks.contains("engine"));

    // Takes away the one thing that still held traffic. The blocked check must then turn to
    // failed, and killSwitch must name the cause.
    QVERIFY(runTool("nft", {"delete", "table", "inet", "zelmora"}).ok());
    checks = checksOf(report());
    QVERIFY2(checks["blocked"].value("result") == "failed", shown(checks["blocked"]));
    QCOMPARE(checks["killSwitch"].value("problem").toString(), QString("missing"));
}

void TestProtectionE2e::theSelfTestFindsAHolePunchedByHand_data() {
    QTest::addColumn<QString>("hole");
    // The probes expected to get out through the hole; those not listed must stay blocked.
    QTest::addColumn<QStringList>("leaking");
    QTest::newRow("an accept rule for the server's address")
        << "insert rule inet zelmora output ip daddr 172.30.0.1 accept\n"
        << QStringList{"udp", "icmp"};
    // Leaks the dns probe alone, which shows that the udp probe to the server does not use port
    // 53.
    QTest::newRow("DNS to the local network let out")
        << "insert rule inet zelmora output udp dport 53 accept\n"
        << QStringList{"dns"};
    // An inet table sees both families, so the match on nfproto limits the hole to IPv6.
    QTest::newRow("every IPv6 packet let out")
        << "insert rule inet zelmora output meta nfproto ipv6 accept\n"
        << QStringList{"ipv6"};
}

void TestProtectionE2e::theSelfTestFindsAHolePunchedByHand() {
    QFETCH(QString, hole);
    QFETCH(QStringList, leaking);
    // IPv4 only, so that the IPv6 probe has something to find.
    QVERIFY(startConnected(tunnelDns).value("ok").toBool());
    const ToolResult punched = runTool("nft", {"-f", "-"}, hole.toUtf8());
    QVERIFY2(punched.ok(), punched.error.constData());

    const QJsonObject test = selfTest();
    QVERIFY2(test.value("ok").toBool(), shown(test));
    const QHash<QString, QJsonObject> probes = probesOf(test);
    for (const char* name : {"udp", "icmp", "dns", "ipv6"}) {
        // All four probes are checked in each row. For the server's address, udp and icmp must be
        // "sent" while dns and ipv6 remain "blocked", so a self-test that called everything
        // leaking would fail.
        const QString expected = leaking.contains(name) ? "sent" : "blocked";
        QVERIFY2(probes.value(name).value("outcome") == expected, shown(probes.value(name)));
    }
    // The same hole must show in the report, which finds it from the altered table and not from a
    // probe.
    QVERIFY(checksOf(report())["killSwitch"].value("result") == "failed");
}

// Runs the tests with an event loop but without a display. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestProtectionE2e)
#include "test_protection_e2e.moc"
