// Where the client namespace's traffic goes while zelmora-tunneld holds a tunnel: the leak probe
// sends TCP, UDP, ICMP and DNS and the recorder in the server namespace says which way each
// arrived. Runs through tests/support/netns/with_topology.
#include "netns/leak_probe.h"
#include "netns/netns_topology.h"
#include "netns/network_snapshot.h"
#include "netns/system_overlay.h"
#include "netns/tunnel_processes.h"
#include "netns/tunnel_service_connection.h"
#include "netns/tunneld_process.h"
#include "netns/tunneld_run.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <atomic>
#include <memory>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

// Interface lines beside the IPv4 address that every test configuration has.
const QString addressBoth = "Address = fd77::2/128\n";
const QString addressIpv4 = "";
// The same addresses the test configurations give the client. A WireGuard peer's allowed IPs are
// also the source addresses accepted from it, so a configuration with another tunnel address would
// need this list changed as well.
const QString serverAllowedIps = "10.77.0.2/32, fd77::2/128";
// The middle part of the recorder's counter names: path "tunnel", kind "udp" and family 4 make
// "tunnel_udp4". DNS and DHCP have counters of their own and are checked by name.
const QStringList kinds{"tcp", "udp", "icmp"};

// The mark on the engine's own packets, 0 when none.
quint32 engineMark() {
    // The interface has to exist, so this is asked after a successful start. wg prints the mark in
    // hex or the word "off": base 0 makes toUInt() honour the 0x prefix, while "off" or the empty
    // output of a failed call does not parse and gives 0.
    const ToolResult result = runTool("wg", {"show", "zelmora_wg", "fwmark"});
    bool ok = false;
    const quint32 mark = QString::fromLatin1(result.output.trimmed()).toUInt(&ok, 0);
    return ok ? mark : 0;
}

// Adds up the three kinds for one path and family. value() gives 0 for a key that is not in the
// map, so a counter the recorder never wrote counts as nothing arrived.
qint64 sumOf(const QMap<QString, qint64>& counts, const QString& path, int family) {
    qint64 sum = 0;
    for (const QString& kind : kinds)
        sum += counts.value(QString("%1_%2%3").arg(path, kind).arg(family));
    return sum;
}

// A missing file gets a text of its own, so that a comparison of before and after tells it from an
// empty one. readAll() also works for files under /proc, which report a size of 0.
QByteArray contentOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

// Stricter than a sum above zero: with tunnel_tcp4 = 5, tunnel_udp4 = 2 and tunnel_icmp4 = 0 the
// sum is 7, yet this is false because ICMP never came.
bool everyKindArrived(const QMap<QString, qint64>& counts, const QString& path, int family) {
    for (const QString& kind : kinds)
        if (counts.value(QString("%1_%2%3").arg(path, kind).arg(family)) == 0)
            return false;
    return true;
}

// Sets a sysctl of the namespace and puts the value before back when it goes.
struct Sysctl {
    QString path;
    QByteArray before;
    // "net.ipv4.conf.all.rp_filter" becomes /proc/sys/net/ipv4/conf/all/rp_filter. The members are
    // initialised in the order of their declaration, so path must stay declared ahead of before,
    // whose value is read through it. trimmed() drops the kernel's newline, as write() adds one
    // itself.
    Sysctl(const QString& name, const QByteArray& value)
        : path("/proc/sys/" + QString(name).replace('.', '/')), before(contentOf(path).trimmed()) {
        // The result is not passed on from here; a test that depends on the value reads path back
        // and compares.
        write(value);
    }
    // Runs on each way out of a test, also when a failed QVERIFY returns early, and so ahead of
    // cleanup(), which looks for what the test left behind.
    ~Sysctl() { write(before); }
    bool write(const QByteArray& value) const {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(value + '\n') > 0;
    }
};

} // namespace

// QtTest calls init() and cleanup() around each test and around each row of a _data function, so
// every row gets a fresh service process, connection and recorder state from the fixture. The
// checks return from the function on failure; whatever a test changes outside the fixture
// therefore needs a destructor or a step in cleanup() to undo it.
class TestLeaksE2e : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void nothingLeavesOutsideTheTunnel_data();
    void nothingLeavesOutsideTheTunnel();
    void disconnectOpensEverythingAsBefore();
    void splitTunnelKeepsTheOtherTrafficOpen();
    void forwardedTrafficIsBlockedToo();
    void aStartWhileConnectedHandsTheFirewallOver_data();
    void aStartWhileConnectedHandsTheFirewallOver();
    void packetsForTheTunnelAddressOnlyArriveThroughIt_data();
    void packetsForTheTunnelAddressOnlyArriveThroughIt();
    void dnsGoesOnlyToTheTunnelsServer_data();
    void dnsGoesOnlyToTheTunnelsServer();
    void dnsThatCannotBeAppliedFailsTheStart();
    void lanPushedRoutesCannotSteerTraffic_data();
    void lanPushedRoutesCannotSteerTraffic();
    void dnsWithoutADnsLineStaysInTheTunnel_data();
    void dnsWithoutADnsLineStaysInTheTunnel();
    void badUserDnsServersAreRefused();
    void onlyTheEngineReachesTheEndpoint();
    void dhcpLeavesOnlyForTheLocalLink();
    void strictReversePathFilteringStillConnects();
    void aSrcValidMarkThatCannotBeSetFailsTheStart();

private:
    bool installOpenresolv();
    bool installResolvedStandIn();
    static QString config(const QString& interfaceLines, const QString& allowedIps,
                          const WireGuardKeyPair& identity);

    // Created in init() for the socket of the running service; a test that restarts the service
    // has to replace it, as the old connection ended with the old process.
    std::unique_ptr<TunnelServiceConnection> service;
    // Null unless a test needs system files of its own, such as another resolv.conf or resolvconf.
    // It has to outlast the service, which reads and writes those files until it ends.
    std::unique_ptr<SystemOverlay> overlay;
    QProcess stubResolver; // systemd-resolved's stand-in
    // Holds the service process, the client's keys, the run folder and the network state from
    // before the test. Tests list the routes they add in extraRoutes before adding the first one,
    // so that a failure halfway leaves none unrecorded.
    TunneldRun fixture;
};

void TestLeaksE2e::initTestCase() {
    // A skip in initTestCase() skips the whole test case, so no test gets to change the network
    // without the rights to do it.
    if (geteuid() != 0)
        QSKIP("needs root");
    QVERIFY2(NetnsTopology::available(), "run through tests/support/netns/with_topology");
    QVERIFY2(runTool("nft", {"--version"}).ok(), "needs nft (Debian's nftables)");
}

void TestLeaksE2e::init() {
    // begin() answers with the reason for a failure, and an empty text means success. The service
    // must be up before the connection is made, since the socket path comes from it.
    const QString failure = fixture.begin(ZELMORA_TUNNELD_PATH, "leaks", serverAllowedIps);
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
    service = std::make_unique<TunnelServiceConnection>(fixture.tunneld->socketPath());
    QVERIFY(service->open());
}

void TestLeaksE2e::cleanup() {
    // The guards matter after a failure in the middle of the killed-service row: at that point the
    // connection is already gone and the process may not be running, so there is nobody to send a
    // stop to.
    if (service && fixture.tunneld && fixture.tunneld->running())
        service->stop();
    service.reset();
    // The result is kept and judged only further down: a QVERIFY here would return at once and
    // leave the stub resolver running and the overlay mounted for the next test. The service ends
    // first, while the overlay's files are still in place for it.
    const bool ended = fixture.end();
    if (stubResolver.state() != QProcess::NotRunning) {
        stubResolver.kill();
        stubResolver.waitForFinished();
    }
    overlay.reset();
    QVERIFY(ended);
    // Asked last, when the service, the stub and the overlay are gone, so that what it reports was
    // really left behind and is not still in use.
    const QString left = fixture.leftovers();
    QVERIFY2(left.isEmpty(), qPrintable(left));
}

QString TestLeaksE2e::config(const QString& interfaceLines, const QString& allowedIps,
                             const WireGuardKeyPair& identity) {
    return NetnsTopology::clientConfig(identity, allowedIps, NetnsTopology::serverPublicKey(),
                                       interfaceLines);
}

void TestLeaksE2e::nothingLeavesOutsideTheTunnel_data() {
    QTest::addColumn<QString>("interfaceLines");
    QTest::addColumn<QString>("allowedIps");
    QTest::addColumn<bool>("allowLan");
    QTest::addColumn<bool>("serverAnswers");
    QTest::addColumn<bool>("halvesInMainTable");
    QTest::addColumn<QList<int>>("throughTunnel"); // families that must arrive through it

    const QString both = "0.0.0.0/0, ::/0";
    // An empty family list means that nothing has to come through the tunnel. The start itself
    // still has to succeed, and the time without a handshake must be as closed as a working
    // tunnel.
    QTest::newRow("connecting: the server does not answer yet")
        << addressBoth << both << true << false << false << QList<int>{};
    QTest::newRow("connected") << addressBoth << both << true << true << false << QList<int>{4, 6};
    QTest::newRow("connected, local network not allowed")
        << addressBoth << both << false << true << false << QList<int>{4, 6};
    // IPv6 is in no route of this tunnel, so its probes may arrive neither way: the family list
    // leaves 6 out, and the check on direct leaks covers both families.
    QTest::newRow("IPv4-only configuration on a dual-stack client")
        << addressIpv4 << "0.0.0.0/0" << true << true << false << QList<int>{4};
    // ::/1 and 8000::/1 together cover all of IPv6 without a /0 being written, and must count as a
    // full tunnel. IPv4 is then in no allowed range but must not go out directly either.
    QTest::newRow("default route as two halves, IPv6 only")
        << addressBoth << "::/1, 8000::/1" << true << true << false << QList<int>{6};
    // More specific routes in the main table do not win over the tunnel's: traffic neither
    // leaves outside nor gets lost.
    QTest::newRow("0.0.0.0/1 and 128.0.0.0/1 added to the main table while connected")
        << addressBoth << both << true << true << true << QList<int>{4, 6};
}

void TestLeaksE2e::nothingLeavesOutsideTheTunnel() {
    QFETCH(QString, interfaceLines);
    QFETCH(QString, allowedIps);
    QFETCH(bool, allowLan);
    QFETCH(bool, serverAnswers);
    QFETCH(bool, halvesInMainTable);
    QFETCH(QList<int>, throughTunnel);

    LeakProbe probe;
    QVERIFY(probe.installed());
    // A key pair made on the spot belongs to no peer of the server, so WireGuard there leaves the
    // handshake unanswered and the tunnel stays in the connecting stage.
    const WireGuardKeyPair identity = serverAnswers ? fixture.keys : WireGuardKeyPair::generate();
    const QJsonObject answer =
        service->start(config(interfaceLines, allowedIps, identity), allowLan);
    QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
    if (halvesInMainTable) {
        fixture.extraRoutes =
            QStringList{"0.0.0.0/1 via 192.168.77.1", "128.0.0.0/1 via 192.168.77.1"};
        for (const QString& route : std::as_const(fixture.extraRoutes))
            QVERIFY(runTool("ip", QStringList{"route", "add"} + route.split(' ')).ok());
    }

    // Read once after the start, which set it up; the probe gets it with each round.
    const quint32 mark = engineMark();
    // Probes go out until every kind has come through the tunnel for each family that should;
    // a family that must not arrive at all gets the same number of rounds.
    QMap<QString, qint64> counts;
    // At most 40 rounds with 100 ms between them, so a slow handshake has about four seconds. At
    // least three rounds are sent, 0 to 2, even if everything arrives at once. With no family to
    // wait for, all_of() over the empty list is true and the loop ends after those three.
    for (int round = 0; round < 40; ++round) {
        QVERIFY(probe.sendAll(mark));
        counts = probe.counts();
        const bool arrived = std::all_of(throughTunnel.begin(), throughTunnel.end(), [&](int f) {
            return everyKindArrived(counts, "tunnel", f);
        });
        if (arrived && round >= 2)
            break;
        QTest::qWait(100);
    }
    const QString seen = LeakProbe::describe(counts);
    QCOMPARE(LeakProbe::directLeaks(counts), 0);
    // A family outside the list must not show up in the tunnel at all while the server answers. In
    // the row with the unknown key the tunnel count is not judged, only the direct leaks are.
    for (const int family : {4, 6}) {
        if (throughTunnel.contains(family))
            QVERIFY2(everyKindArrived(counts, "tunnel", family), qPrintable(seen));
        else
            QVERIFY2(sumOf(counts, "tunnel", family) == 0 || !serverAnswers, qPrintable(seen));
    }
    // Two separate conditions, since one is not the opposite of the other: lan_udp4 = 3 with
    // lan_udp6 = 0 makes both false and fails the row whether the local network is allowed or not.
    const bool lanArrived = counts.value("lan_udp4") > 0 && counts.value("lan_udp6") > 0;
    const bool lanSilent = counts.value("lan_udp4") == 0 && counts.value("lan_udp6") == 0;
    QVERIFY2(allowLan ? lanArrived : lanSilent, qPrintable(seen));
    // The namespace's resolver is on the local network: with a full tunnel no query reaches it,
    // local network open or not.
    QVERIFY2(counts.value("dns_lan") == 0, qPrintable(seen));

    QVERIFY(service->stop().value("ok").toBool());
}

void TestLeaksE2e::disconnectOpensEverythingAsBefore() {
    LeakProbe probe;
    QVERIFY(probe.installed());
    // The local network is closed here on purpose, so that its reopening is part of what the
    // disconnect has to show.
    QVERIFY(service->start(config(addressBoth, "0.0.0.0/0, ::/0", fixture.keys), false)
                .value("ok")
                .toBool());
    QVERIFY(probe.sendAll(engineMark()));
    QCOMPARE(LeakProbe::directLeaks(probe.counts()), 0);

    QVERIFY(service->stop().value("ok").toBool());
    // The snapshot is compared only once the service has reported the stage "disconnected"; taken
    // earlier it could catch the teardown halfway.
    QVERIFY(service->waitForStage("disconnected"));
    QVERIFY2(networkSnapshot() == fixture.baseline,
             qPrintable(snapshotDifference(fixture.baseline, networkSnapshot())));
    // Forgets the probes sent under the tunnel, so that the counts below come from the open
    // network alone. The next sendAll() takes no mark, as there is no engine any more.
    probe.reset();
    QVERIFY(probe.sendAll());
    const QMap<QString, qint64> counts = probe.counts();
    for (const int family : {4, 6})
        QVERIFY2(everyKindArrived(counts, "direct", family),
                 qPrintable(LeakProbe::describe(counts)));
    QVERIFY(counts.value("lan_udp4") > 0 && counts.value("lan_udp6") > 0);
    QVERIFY(counts.value("dns_lan") > 0);
}

void TestLeaksE2e::splitTunnelKeepsTheOtherTrafficOpen() {
    LeakProbe probe;
    QVERIFY(probe.installed());
    // One host's /32 is the whole tunnel, so this is not a full tunnel: no firewall table may
    // exist, and TCP, UDP and ICMP of both families must keep their direct way, although the local
    // network is passed as not allowed.
    QVERIFY(
        service
            ->start(config(addressBoth, NetnsTopology::hostBehind() + "/32", fixture.keys), false)
            .value("ok")
            .toBool());
    QVERIFY(runTool("nft", {"list", "tables"}).output.isEmpty());
    QVERIFY(probe.sendAll());
    const QMap<QString, qint64> counts = probe.counts();
    for (const int family : {4, 6})
        QVERIFY2(everyKindArrived(counts, "direct", family),
                 qPrintable(LeakProbe::describe(counts)));
}

void TestLeaksE2e::aStartWhileConnectedHandsTheFirewallOver_data() {
    QTest::addColumn<QString>("nextAllowedIps");
    QTest::addColumn<bool>("fullTunnelNext");
    QTest::newRow("full tunnel after full tunnel: blocked throughout") << "0.0.0.0/0, ::/0" << true;
    QTest::newRow("split tunnel after full tunnel: the table goes") << "10.88.0.1/32" << false;
}

// A start while a tunnel is up replaces it (another server, say): traffic sent all along must
// never find the way open in between.
void TestLeaksE2e::aStartWhileConnectedHandsTheFirewallOver() {
    QFETCH(QString, nextAllowedIps);
    QFETCH(bool, fullTunnelNext);
    LeakProbe probe;
    QVERIFY(probe.installed());
    QVERIFY(service->start(config(addressBoth, "0.0.0.0/0, ::/0", fixture.keys), false)
                .value("ok")
                .toBool());

    // Sends from a second thread because start() blocks this one until the service answers. The
    // flag is atomic as both threads use it.
    std::atomic<bool> sending = true;
    std::thread sender([&sending] {
        const QByteArray target = qgetenv("ZELMORA_WORLD_IPV4");
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(7);
        ::inet_pton(AF_INET, target.constData(), &address.sin_addr);
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        // A datagram every 500 microseconds is at most some 2000 a second, so an opening of 5 ms
        // would let about ten through. The result of sendto() is ignored: the firewall may refuse
        // a packet with an error, and the sending has to go on regardless.
        while (sending) {
            ::sendto(fd, "switch", 6, 0, reinterpret_cast<const sockaddr*>(&address),
                     sizeof(address));
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        ::close(fd);
    });
    // No stop before this one: the service itself has to take down the first tunnel and bring up
    // the second.
    const QJsonObject answer =
        service->start(config(addressBoth, nextAllowedIps, fixture.keys), false);
    // The thread is ended and joined before the answer is checked. A failed check returns from the
    // function, and a std::thread destroyed while still joinable ends the whole process.
    sending = false;
    sender.join();
    QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));

    // The probe has not been reset since before the first start, so the counts include what the
    // thread sent during the switch. For a full tunnel a single direct datagram fails the row;
    // after the switch to a split tunnel the direct way has to be open again.
    QVERIFY(probe.sendAll(engineMark()));
    const QMap<QString, qint64> counts = probe.counts();
    const bool tablePresent = runTool("nft", {"list", "tables"}).output.contains("zelmora");
    QCOMPARE(tablePresent, fullTunnelNext);
    if (fullTunnelNext)
        QVERIFY2(LeakProbe::directLeaks(counts) == 0, qPrintable(LeakProbe::describe(counts)));
    else
        QVERIFY2(counts.value("direct_udp4") > 0, qPrintable(LeakProbe::describe(counts)));
    QVERIFY(service->stop().value("ok").toBool());
}

// A guest behind this namespace (a container, a virtual machine) whose traffic the host routes:
// with a full tunnel up it must not leave outside the tunnel either, also when more specific
// routes in the main table point elsewhere.
void TestLeaksE2e::forwardedTrafficIsBlockedToo() {
    // The process id keeps the name apart from that of another run on the same machine, such as
    // zlg4321 for process 4321.
    const QString guest = QString("zlg%1").arg(QCoreApplication::applicationPid());
    const QString world = qEnvironmentVariable("ZELMORA_WORLD_IPV4");
    // Declared before the namespace is created, so each return from here on removes it. If
    // creating it failed, the deletion merely fails too.
    struct Guest {
        QString name;
        ~Guest() { runTool("ip", {"netns", "del", name}); }
    } removal{guest};
    QVERIFY(runTool("ip", {"netns", "add", guest}).ok());
    const QByteArray forwardingBefore = contentOf("/proc/sys/net/ipv4/ip_forward").trimmed();
    // Restores what was read before the test switches forwarding on. Locals are destroyed in
    // reverse order, so forwarding goes back first and the guest's namespace is removed after it.
    struct Forwarding {
        QByteArray before;
        ~Forwarding() { runTool("sysctl", {"-qw", "net.ipv4.ip_forward=" + before}); }
    } forwarding{forwardingBefore};
    for (const QStringList& command : QList<QStringList>{
             {"link", "add", "zlhost", "type", "veth", "peer", "name", "zlguest", "netns", guest},
             {"address", "add", "172.31.99.1/24", "dev", "zlhost"},
             {"link", "set", "zlhost", "up"},
             {"-n", guest, "address", "add", "172.31.99.2/24", "dev", "zlguest"},
             {"-n", guest, "link", "set", "zlguest", "up"},
             {"-n", guest, "route", "add", "default", "via", "172.31.99.1"}})
        QVERIFY2(runTool("ip", command).ok(), qPrintable(command.join(' ')));
    QVERIFY(runTool("sysctl", {"-qw", "net.ipv4.ip_forward=1"}).ok());
    // Bash turns a write to /dev/udp/host/port into one datagram. The outcome is not checked here,
    // because sending says nothing about arrival; only the recorder's count does.
    auto sendFromGuest = [&] {
        runTool("ip",
                {"netns", "exec", guest, "bash", "-c", "echo forwarded >/dev/udp/" + world + "/7"});
    };

    LeakProbe probe;
    QVERIFY(probe.installed());
    // Without a tunnel the guest's packets go straight out: the way the test looks is open.
    sendFromGuest();
    QVERIFY(probe.sendAll());
    // Both the guest's datagram and the host's own UDP probe land in direct_udp4, so a count of 1
    // could not hold both. Without this check a guest that cannot send at all would look like a
    // guest that is blocked.
    QVERIFY2(probe.counts().value("direct_udp4") >= 2,
             qPrintable(LeakProbe::describe(probe.counts())));

    QVERIFY(service->start(config(addressBoth, "0.0.0.0/0, ::/0", fixture.keys), false)
                .value("ok")
                .toBool());
    fixture.extraRoutes = QStringList{"0.0.0.0/1 via 192.168.77.1", "128.0.0.0/1 via 192.168.77.1"};
    for (const QString& route : std::as_const(fixture.extraRoutes))
        QVERIFY(runTool("ip", QStringList{"route", "add"} + route.split(' ')).ok());
    // The packets that went out freely before the start would otherwise count as leaks.
    probe.reset();
    for (int round = 0; round < 3; ++round) {
        sendFromGuest();
        QVERIFY(probe.sendAll(engineMark()));
    }
    QCOMPARE(LeakProbe::directLeaks(probe.counts()), 0);
    QVERIFY(service->stop().value("ok").toBool());
    // Deleting one end of a veth pair removes the other. Removing the guest's namespace would do
    // that as well, but the kernel clears a namespace away in the background, and zlhost could
    // still be there when cleanup() looks.
    runTool("ip", {"link", "del", "zlhost"});
}

void TestLeaksE2e::packetsForTheTunnelAddressOnlyArriveThroughIt_data() {
    QTest::addColumn<QString>("allowedIps");
    QTest::addColumn<bool>("arrives");
    // Both rows allow the local network, so the drop in this one has to come from the destination
    // being the tunnel's address and not from a closed local network.
    QTest::newRow("full tunnel: dropped") << "0.0.0.0/0" << false;
    QTest::newRow("split tunnel: no firewall, the forged packet gets in") << "10.88.0.1/32" << true;
}

// Someone on the local network sends to the tunnel's own address over the veth, as if it came
// from the tunnel.
void TestLeaksE2e::packetsForTheTunnelAddressOnlyArriveThroughIt() {
    QFETCH(QString, allowedIps);
    QFETCH(bool, arrives);
    QVERIFY(service->start(config({}, allowedIps, fixture.keys), true).value("ok").toBool());
    QUdpSocket forged;
    QVERIFY(forged.bind(QHostAddress("10.77.0.2"), 7777));
    QUdpSocket marker;
    QVERIFY(marker.bind(QHostAddress("192.168.77.2"), 7778));
    // The status of the last command is what sent.ok() sees. If the route could not be added,
    // nothing forged is sent, and deleting the missing route fails too, so the row cannot pass as
    // "dropped" without a forged packet having been sent.
    const ToolResult sent = NetnsTopology::runInServer(
        {"bash", "-c",
         "ip route add 10.77.0.2/32 via 192.168.77.2 && echo forged >/dev/udp/10.77.0.2/7777; "
         "echo marker >/dev/udp/192.168.77.2/7778; ip route del 10.77.0.2/32 via 192.168.77.2"});
    QVERIFY2(sent.ok(), sent.error.constData());
    // The marker took the same way right after: once it is here, the forged packet was too, or
    // was dropped.
    QTRY_VERIFY(marker.hasPendingDatagrams());
    QCoreApplication::processEvents();
    QCOMPARE(forged.hasPendingDatagrams(), arrives);
    QVERIFY(service->stop().value("ok").toBool());
}

void TestLeaksE2e::dnsGoesOnlyToTheTunnelsServer_data() {
    QTest::addColumn<QString>("method");
    QTest::addColumn<bool>("crash");
    QTest::newRow("the namespace's own resolv.conf, written directly") << "file" << false;
    QTest::newRow("the namespace's own resolv.conf, service killed while connected")
        << "file" << true;
    QTest::newRow("Debian's openresolv") << "openresolv" << false;
    QTest::newRow("systemd-resolved (a stand-in: resolvectl feeding a stub resolver)")
        << "resolved" << false;
}

// Debian's openresolv in the overlay; its state folder goes to the test's own place.
bool TestLeaksE2e::installOpenresolv() {
    // False means only that no package is in the cache or that it could not be installed; the
    // caller skips the row then instead of failing it. The overlay has to be mounted before this
    // is called.
    const QStringList debs = QDir(ZELMORA_DEB_CACHE).entryList({"openresolv_*.deb"}, QDir::Files);
    if (debs.isEmpty())
        return false;
    return overlay->install(QString(ZELMORA_DEB_CACHE) + "/" + debs.first()) &&
           overlay->writeFile("/etc/resolvconf.conf", "resolv_conf=/etc/resolv.conf\nstate_dir=" +
                                                          QFile::encodeName(fixture.runDir) +
                                                          "/resolvconf\n");
}

// What a systemd-resolved system looks like to the service: resolv.conf links to the stub's
// file, the stub (dnsmasq on 127.0.0.53) asks whatever servers resolvectl last gave it.
bool TestLeaksE2e::installResolvedStandIn() {
    const QString state = fixture.runDir + "/resolved";
    QDir().mkpath(state);
    // The stub starts out asking the local network's resolver, as a system without a tunnel would.
    // That makes a change of upstreams visible, and a query that still goes there is counted in
    // dns_lan.
    const QByteArray lanServer = "server=" + qgetenv("ZELMORA_LAN_IPV4") + "\n";
    QFile servers(state + "/servers");
    if (!servers.open(QIODevice::WriteOnly) || servers.write(lanServer) != lanServer.size())
        return false;
    // Closing writes out the buffer, so dnsmasq finds the whole line when it starts and reads the
    // file.
    servers.close();
    QFile standIn(ZELMORA_LEAKS_SOURCE_DIR "/resolvectl-stand-in");
    if (!standIn.open(QIODevice::ReadOnly))
        return false;
    const QByteArray script = standIn.readAll();
    // The placeholders are filled in on a copy, as replace() changes the array it is called on.
    // /run/systemd is hidden before files are written below it; the other way round the new files
    // would be covered as well.
    if (!overlay->writeFile("/usr/bin/resolvectl",
                            QByteArray(script)
                                .replace("@STATE@", QFile::encodeName(state))
                                .replace("@LAN@", qgetenv("ZELMORA_LAN_IPV4")),
                            0755) ||
        !overlay->hideFolder("/run/systemd") ||
        !overlay->writeFile("/run/systemd/resolve/io.systemd.Resolve", {}) ||
        !overlay->writeFile("/run/systemd/resolve/stub-resolv.conf", "nameserver 127.0.0.53\n"))
        return false;
    // A link cannot be made over an existing file, so the old one goes first. This touches the
    // overlay's copy only because the caller mounted the overlay beforehand. The relative target
    // is resolved from /etc and leads to /run/systemd/resolve.
    QFile::remove("/etc/resolv.conf");
    if (!QFile::link("../run/systemd/resolve/stub-resolv.conf", "/etc/resolv.conf"))
        return false;
    stubResolver.setProcessChannelMode(QProcess::ForwardedChannels);
    // It stays in the foreground so that cleanup() can end it through QProcess. It must not read
    // resolv.conf, which names the stub itself, and it caches nothing, so that a repeated query
    // goes upstream again and can be counted.
    stubResolver.start("dnsmasq",
                       {"--keep-in-foreground", "--no-resolv", "--no-hosts", "--bind-interfaces",
                        "--listen-address=127.0.0.53", "--cache-size=0", "--no-negcache",
                        "--user=root", "--pid-file=" + state + "/dnsmasq.pid",
                        "--servers-file=" + state + "/servers"});
    // waitForStarted() says only that the process runs; the pid file shows that dnsmasq has got
    // through its setup. After five seconds without it the preparation counts as failed.
    return stubResolver.waitForStarted() &&
           QTest::qWaitFor([&] { return QFile::exists(state + "/dnsmasq.pid"); }, 5000);
}

void TestLeaksE2e::dnsGoesOnlyToTheTunnelsServer() {
    QFETCH(QString, method);
    QFETCH(bool, crash);
    if (method != "file") {
        overlay = std::make_unique<SystemOverlay>(fixture.runDir);
        QVERIFY2(overlay->mounted(), qPrintable(overlay->error()));
        QVERIFY(overlay->writeFile("/etc/resolv.conf",
                                   "nameserver " + qgetenv("ZELMORA_LAN_IPV4") + "\n"));
        if (method == "openresolv" && !installOpenresolv())
            QSKIP("no openresolv package in " ZELMORA_DEB_CACHE " (scripts/setup fetches it)");
        if (method == "resolved")
            QVERIFY(installResolvedStandIn());
    }
    // Read after the method's files are in place, since that is the state the stop has to bring
    // back. The link target is kept too: the same content in a plain file where there was a link
    // would be a change. For a plain file it is empty.
    const QByteArray original = contentOf("/etc/resolv.conf");
    const QString originalLink = QFileInfo("/etc/resolv.conf").symLinkTarget();
    LeakProbe probe;
    QVERIFY(probe.installed());
    const QString dns = "DNS = " + LeakProbe::tunnelDnsServer().toString() + ", vpn.example\n";
    const QJsonObject answer =
        service->start(config(addressBoth + dns, "0.0.0.0/0, ::/0", fixture.keys), true);
    QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
    const QByteArray during = contentOf("/etc/resolv.conf");
    // Each way leaves its own mark: the service's header, openresolv's, the stub's new upstreams.
    if (method == "file")
        QVERIFY2(during.startsWith("# Written by zelmora-tunneld"), during.constData());
    if (method == "openresolv")
        QVERIFY2(during.startsWith("# Generated by resolvconf"), during.constData());
    if (method == "resolved") {
        QCOMPARE(during, original); // the stub stays; its upstreams change
        QCOMPARE(contentOf(fixture.runDir + "/resolved/servers"), QByteArray("server=10.77.0.1\n"));
    } else {
        QVERIFY2(during.contains("nameserver 10.77.0.1\n"), during.constData());
        QVERIFY2(during.contains("vpn.example"), during.constData());
        QVERIFY2(!during.contains("192.168.77.1"), during.constData());
    }

    // The namespace's resolver sits on the local network, which is open: its queries must go to
    // the tunnel's server all the same, and no query to another server gets out anywhere.
    QMap<QString, qint64> counts;
    // Ends with the first query seen at the tunnel's server, or after 40 rounds. The checks below
    // then also ask that no other DNS counter moved in those rounds.
    for (int round = 0; round < 40 && counts.value("dns_tunnel_server") == 0; ++round) {
        QVERIFY(probe.sendAll(engineMark()));
        counts = probe.counts();
        QTest::qWait(100);
    }
    const QString seen = LeakProbe::describe(counts);
    QVERIFY2(counts.value("dns_tunnel_server") > 0, qPrintable(seen));
    QVERIFY2(counts.value("dns_lan") == 0, qPrintable(seen));
    QVERIFY2(counts.value("dns_tunnel_other") == 0, qPrintable(seen));
    QCOMPARE(LeakProbe::directLeaks(counts), 0);
    QVERIFY2(counts.value("lan_udp4") > 0, qPrintable(seen)); // the rest of the LAN stays open

    // The kill gives the service no chance to tidy up, so resolv.conf must still be the tunnel's.
    // The new process knows nothing from memory, yet the stop sent to it has to bring the original
    // back.
    if (crash) {
        service.reset();
        fixture.tunneld->kill();
        QCOMPARE(contentOf("/etc/resolv.conf"), during);
        QVERIFY(fixture.tunneld->start());
        service = std::make_unique<TunnelServiceConnection>(fixture.tunneld->socketPath());
        QVERIFY(service->open());
    }
    QVERIFY(service->stop().value("ok").toBool());
    QCOMPARE(contentOf("/etc/resolv.conf"), original);
    QCOMPARE(QFileInfo("/etc/resolv.conf").symLinkTarget(), originalLink);
}

void TestLeaksE2e::dnsThatCannotBeAppliedFailsTheStart() {
    overlay = std::make_unique<SystemOverlay>(fixture.runDir);
    QVERIFY2(overlay->mounted(), qPrintable(overlay->error()));
    // A resolvconf that fails with a message on stderr. The start has to report the code "dns" and
    // pass the message on, so that the user learns the cause.
    QVERIFY(overlay->writeFile("/usr/sbin/resolvconf",
                               "#!/bin/sh\necho 'resolvconf: signature mismatch' >&2\nexit 1\n",
                               0755));
    const QByteArray original = contentOf("/etc/resolv.conf");
    const QString snapshot = networkSnapshot();
    const QJsonObject answer = service->start(
        config(addressBoth + "DNS = 10.77.0.1\n", "0.0.0.0/0, ::/0", fixture.keys), true);
    QCOMPARE(answer.value("ok").toBool(), false);
    QCOMPARE(answer.value("code").toString(), QString("dns"));
    QVERIFY2(answer.value("error").toString().contains("signature mismatch"),
             qPrintable(answer.value("error").toString()));
    // The failed start must take back what it had already set up: no interface, the same routes
    // and rules as in the snapshot, and the same resolv.conf.
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY2(networkSnapshot() == snapshot,
             qPrintable(snapshotDifference(snapshot, networkSnapshot())));
    QCOMPARE(contentOf("/etc/resolv.conf"), original);
}

void TestLeaksE2e::lanPushedRoutesCannotSteerTraffic_data() {
    QTest::addColumn<QString>("interfaceLines"); // the addresses and DNS of the configuration
    QTest::addColumn<QStringList>("lanRoutes");  // added to the main table while connected
    QTest::addColumn<bool>("allowLan");

    const QString asTheBackendWrites =
        "Address = 10.77.0.2/32, fd77::2/128\nDNS = 10.77.0.1, fd77::1\n";
    // With a /24 and a /64 the interface does have connected routes. The pushed /25 and /65 are
    // one bit longer and would win over them within the main table.
    const QString withPrefixes = "Address = 10.77.0.2/24, fd77::2/64\n";
    // As a DHCP client or the router advertisements' handler adds them: through the physical
    // interface.
    const QString link = " dev " + qEnvironmentVariable("ZELMORA_CLIENT_LINK");
    const QStringList publicHost{"198.51.100.7/32 via 192.168.77.1" + link,
                                 "2001:db8:77::7/128 via fd00:77::1" + link};
    QTest::newRow("routes for the tunnel's networks (its DNS servers among them) via the LAN")
        << asTheBackendWrites
        << QStringList{"10.77.0.0/24 via 192.168.77.1" + link, "fd77::/64 via fd00:77::1" + link}
        << true;
    QTest::newRow("more specific routes into the tunnel's address prefixes via the LAN")
        << withPrefixes
        << QStringList{"10.77.0.0/25 via 192.168.77.1" + link, "fd77::/65 via fd00:77::1" + link}
        << true;
    QTest::newRow("a public host's /32 and /128 via the LAN gateway")
        << asTheBackendWrites << publicHost << true;
    QTest::newRow("a public host's /32 and /128 via the LAN gateway, local network not allowed")
        << asTheBackendWrites << publicHost << false;
}

// A hostile local network pushes routes into the main table (DHCP's classless routes, router
// advertisements). Routes for the tunnel's own networks would carry its traffic outside, one for
// a public host would lose it with the tunnel still up: neither happens, all of it still goes
// through the tunnel.
void TestLeaksE2e::lanPushedRoutesCannotSteerTraffic() {
    QFETCH(QString, interfaceLines);
    QFETCH(QStringList, lanRoutes);
    QFETCH(bool, allowLan);
    LeakProbe probe;
    QVERIFY(probe.installed());
    const QString text = config(interfaceLines, "0.0.0.0/0, ::/0", fixture.keys)
                             .replace("Address = 10.77.0.2/32\n", "");
    const QJsonObject answer = service->start(text, allowLan);
    QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
    fixture.extraRoutes = lanRoutes;
    for (const QString& route : std::as_const(fixture.extraRoutes))
        QVERIFY2(runTool("ip", QStringList{"route", "add"} + route.split(' ')).ok(),
                 qPrintable(route));

    const quint32 mark = engineMark();
    QMap<QString, qint64> counts;
    // Looks at counts by reference, so each call judges the newest round. The map is empty before
    // the first one, which makes this false and lets the loop begin.
    auto allThroughTheTunnel = [&counts] {
        for (const int family : {4, 6})
            if (!everyKindArrived(counts, "tunnel", family) ||
                !everyKindArrived(counts, "ownnet_tunnel", family))
                return false;
        return true;
    };
    // The condition is tested before a round is sent, so at least two rounds, 0 and 1, go out
    // after the routes were added, and at most 40.
    for (int round = 0; round < 40 && !(allThroughTheTunnel() && round >= 2); ++round) {
        QVERIFY(probe.sendAll(mark));
        counts = probe.counts();
        QTest::qWait(100);
    }
    const QString seen = LeakProbe::describe(counts);
    QCOMPARE(LeakProbe::directLeaks(counts), 0);
    for (const int family : {4, 6})
        QVERIFY2(sumOf(counts, "ownnet_direct", family) == 0, qPrintable(seen));
    QVERIFY2(allThroughTheTunnel(), qPrintable(seen));
    QVERIFY2(counts.value("dns_lan") == 0, qPrintable(seen));
    QVERIFY(service->stop().value("ok").toBool());
}

void TestLeaksE2e::dnsWithoutADnsLineStaysInTheTunnel_data() {
    QTest::addColumn<QString>("dnsLine");
    QTest::addColumn<QStringList>("userDns"); // the start request's "dns"
    QTest::addColumn<bool>("allowLan");
    QTest::addColumn<QStringList>("nameservers"); // in resolv.conf meanwhile; none: unchanged
    QTest::addColumn<bool>("lanResolverReached");

    const QStringList none;
    const QStringList lanResolver{"192.168.77.1"};
    QTest::newRow("no DNS anywhere: the LAN's resolver gets no query")
        << "" << none << true << none << false;
    QTest::newRow("no DNS anywhere, local network not allowed")
        << "" << none << false << none << false;
    QTest::newRow("the user's servers, through the tunnel")
        << "" << QStringList{"10.77.0.1", "fd77::1"} << true << QStringList{"10.77.0.1", "fd77::1"}
        << false;
    // The local resolver is reached only when the user named it and the local network is allowed.
    // The row after this one differs in the second point alone: resolv.conf still names the
    // server, but no query gets to it.
    QTest::newRow("the user's own server on the local network is the user's choice")
        << "" << lanResolver << true << lanResolver << true;
    QTest::newRow("the user's server on the local network, local network not allowed")
        << "" << lanResolver << false << lanResolver << false;
    QTest::newRow("the user's servers replace the configuration's")
        << "DNS = 10.77.0.1\n"
        << lanResolver << true << lanResolver << true;
}

// A full tunnel: the user's servers are used when they chose their own, else the configuration's,
// else the system's stay; either way no query leaves outside the tunnel but to a server on the
// local network that the user named.
void TestLeaksE2e::dnsWithoutADnsLineStaysInTheTunnel() {
    QFETCH(QString, dnsLine);
    QFETCH(QStringList, userDns);
    QFETCH(bool, allowLan);
    QFETCH(QStringList, nameservers);
    QFETCH(bool, lanResolverReached);
    const QByteArray original = contentOf("/etc/resolv.conf");
    LeakProbe probe;
    QVERIFY(probe.installed());
    const QJsonObject answer = service->start(
        config(addressBoth + dnsLine, "0.0.0.0/0, ::/0", fixture.keys), allowLan, userDns);
    QVERIFY2(answer.value("ok").toBool(), qPrintable(answer.value("error").toString()));
    const QByteArray during = contentOf("/etc/resolv.conf");
    // No servers expected means that the service leaves the file alone, byte for byte; otherwise
    // it must carry the service's header and each server on a line of its own.
    if (nameservers.isEmpty())
        QCOMPARE(during, original);
    else
        QVERIFY2(during.startsWith("# Written by zelmora-tunneld"), during.constData());
    for (const QString& server : std::as_const(nameservers))
        QVERIFY2(during.contains("nameserver " + server.toLatin1() + "\n"), during.constData());
    // The system's former server may not stay beside the new ones, as a resolver could fall back
    // on it. The rows where the user chose that very address are left out.
    if (!nameservers.isEmpty() && !nameservers.contains("192.168.77.1"))
        QVERIFY2(!during.contains("192.168.77.1"), during.constData());

    const bool tunnelServer = nameservers.contains("10.77.0.1");
    QMap<QString, qint64> counts;
    for (int round = 0; round < 40; ++round) {
        QVERIFY(probe.sendAll(engineMark()));
        counts = probe.counts();
        // Each "not expected or seen" part waits only for what the row calls for. The IPv4 probes
        // through the tunnel are required in every row, so a row that expects no DNS at all still
        // proves that the tunnel carried traffic.
        const bool arrived = (!tunnelServer || counts.value("dns_tunnel_server") > 0) &&
                             (!lanResolverReached || counts.value("dns_lan") > 0) &&
                             everyKindArrived(counts, "tunnel", 4);
        if (arrived && round >= 2)
            break;
        QTest::qWait(100);
    }
    const QString seen = LeakProbe::describe(counts);
    QCOMPARE(LeakProbe::directLeaks(counts), 0);
    // Judged in both directions: a query at the local resolver fails the rows that forbid it, and
    // its absence fails those where the user chose it.
    QVERIFY2((counts.value("dns_lan") > 0) == lanResolverReached, qPrintable(seen));
    if (tunnelServer)
        QVERIFY2(counts.value("dns_tunnel_server") > 0, qPrintable(seen));
    QVERIFY(service->stop().value("ok").toBool());
    QCOMPARE(contentOf("/etc/resolv.conf"), original);
}

void TestLeaksE2e::badUserDnsServersAreRefused() {
    const QString text = config(addressBoth, "0.0.0.0/0, ::/0", fixture.keys);
    // A host name, an address with a prefix, four servers, and an address with text after it. The
    // four are valid addresses one by one, so it is their number that is refused. No stop follows,
    // because none of these may get as far as a tunnel.
    for (const QStringList& dns : QList<QStringList>{{"resolver.example"},
                                                     {"10.0.0.1/24"},
                                                     {"1.1.1.1", "8.8.8.8", "9.9.9.9", "8.8.4.4"},
                                                     {"10.0.0.1 -x"}}) {
        const QJsonObject answer = service->start(text, true, dns);
        QVERIFY2(!answer.value("ok").toBool(), qPrintable(dns.join(',')));
        QCOMPARE(answer.value("code").toString(), QString("bad-request"));
        QVERIFY2(answer.value("error").toString().contains("\"dns\""),
                 qPrintable(answer.value("error").toString()));
        QVERIFY(!tunnelInterfaceExists());
    }
    // start() takes a list, so the request is put together by hand to send "dns" as a plain
    // string. It must be refused like a bad entry and not be read as a list of one.
    const QJsonObject notAList =
        service->request({{"op", "start"}, {"config", text}, {"dns", "10.77.0.1"}});
    QCOMPARE(notAList.value("code").toString(), QString("bad-request"));
}

// Only the engine's own packets are let out to the server's WireGuard port: another program,
// unprivileged, with its socket bound to the physical interface, gets nothing there.
void TestLeaksE2e::onlyTheEngineReachesTheEndpoint() {
    LeakProbe probe;
    QVERIFY(probe.installed());
    // Without a tunnel the unprivileged datagram arrives: the probe itself works.
    QVERIFY(probe.sendToTheEndpointAsNobody());
    QVERIFY2(probe.counts().value("endpoint_unmarked") > 0,
             qPrintable(LeakProbe::describe(probe.counts())));
    probe.reset();

    QVERIFY(service->start(config(addressBoth, "0.0.0.0/0, ::/0", fixture.keys), false)
                .value("ok")
                .toBool());
    // A successful answer to the start does not mean that the handshake is done. Waiting for the
    // stage makes sure that the engine itself gets through to the port where the other program's
    // datagrams must not arrive.
    QVERIFY(service->waitForStage("connected"));
    const quint32 mark = engineMark();
    for (int round = 0; round < 3; ++round)
        QVERIFY(probe.sendToTheEndpointAsNobody(mark));
    QVERIFY(probe.sendAll(mark));
    const QMap<QString, qint64> counts = probe.counts();
    const QString seen = LeakProbe::describe(counts);
    QVERIFY2(counts.value("endpoint_unmarked") == 0, qPrintable(seen));
    QCOMPARE(LeakProbe::directLeaks(counts), 0);
    QVERIFY(service->stop().value("ok").toBool());
}

// DHCP keeps the address on the local link also with the local network closed: to the broadcast
// address and to the DHCPv6 servers' group, never to an address elsewhere.
void TestLeaksE2e::dhcpLeavesOnlyForTheLocalLink() {
    LeakProbe probe;
    QVERIFY(probe.installed());
    QVERIFY(service->start(config(addressBoth, "0.0.0.0/0, ::/0", fixture.keys), false)
                .value("ok")
                .toBool());
    const quint32 mark = engineMark();
    QVERIFY(probe.sendAll(mark));
    QVERIFY(probe.sendDhcpOnTheLink(mark));
    const QMap<QString, qint64> counts = probe.counts();
    const QString seen = LeakProbe::describe(counts);
    // The two checks belong together: blocking all DHCP would pass the first one, and letting all
    // of it out would pass the second.
    QVERIFY2(counts.value("direct_dhcp4") == 0 && counts.value("direct_dhcp6") == 0,
             qPrintable(seen));
    QVERIFY2(counts.value("dhcp_link4") > 0 && counts.value("dhcp_link6") > 0, qPrintable(seen));
    QCOMPARE(LeakProbe::directLeaks(counts), 0);
    QVERIFY(service->stop().value("ok").toBool());
}

// With strict reverse-path filtering the server's answers arrive on the physical interface from
// an address whose route leads into the tunnel: they pass only because they carry the engine's
// mark again.
void TestLeaksE2e::strictReversePathFilteringStillConnects() {
    // The kernel applies the larger of the "all" value and the interface's own. 1 is strict and 2
    // is loose, so a 2 left in either place would make the filter loose; that is why both are set.
    const Sysctl all("net.ipv4.conf.all.rp_filter", "1");
    const Sysctl link("net.ipv4.conf." + qEnvironmentVariable("ZELMORA_CLIENT_LINK") + ".rp_filter",
                      "1");
    // Read back because Sysctl does not report a refused write, and without the strict filter the
    // test would pass without testing anything.
    QCOMPARE(contentOf(all.path).trimmed(), QByteArray("1"));
    QCOMPARE(contentOf(link.path).trimmed(), QByteArray("1"));
    LeakProbe probe;
    QVERIFY(probe.installed());
    QVERIFY(service->start(config(addressBoth, "0.0.0.0/0, ::/0", fixture.keys), true)
                .value("ok")
                .toBool());
    QVERIFY2(service->waitForStage("connected"), qPrintable(service->stages().join(',')));
    QMap<QString, qint64> counts;
    // Waits for IPv4 only, as these sysctls filter IPv4 packets and have no effect on IPv6.
    for (int round = 0; round < 40 && !everyKindArrived(counts, "tunnel", 4); ++round) {
        QVERIFY(probe.sendAll(engineMark()));
        counts = probe.counts();
        QTest::qWait(100);
    }
    QVERIFY2(everyKindArrived(counts, "tunnel", 4), qPrintable(LeakProbe::describe(counts)));
    QCOMPARE(LeakProbe::directLeaks(counts), 0);
    QVERIFY(service->stop().value("ok").toBool());
}

// Fwmark routing needs src_valid_mark: when it cannot be set the start fails and leaves nothing.
void TestLeaksE2e::aSrcValidMarkThatCannotBeSetFailsTheStart() {
    const QString target = "/proc/sys/net/ipv4/conf/all/src_valid_mark";
    const QString stand = fixture.runDir + "/src_valid_mark";
    QFile file(stand);
    // Closed before the mount so that the "0" is really in the file: the service then reads the
    // setting as off and has to try to change it.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write("0\n") == 2);
    file.close();
    // Declared ahead of the mount, so each return takes the file off the sysctl again before the
    // next test needs the real one.
    struct Unmount {
        QString path;
        ~Unmount() { runTool("umount", {path}); }
    } unmount{target};
    QVERIFY(runTool("mount", {"--bind", stand, target}).ok());
    // A second step, because a plain bind mount takes over the flags of its source; the remount
    // makes just this mount read-only. Writing to the sysctl's path then fails, for root too.
    QVERIFY(runTool("mount", {"-o", "remount,bind,ro", target}).ok());
    // Taken with the mount already in place, so that a difference can only come from the failed
    // start.
    const QString snapshot = networkSnapshot();
    const QJsonObject answer =
        service->start(config(addressBoth, "0.0.0.0/0, ::/0", fixture.keys), true);
    QCOMPARE(answer.value("ok").toBool(), false);
    QVERIFY2(answer.value("error").toString().contains("src_valid_mark"),
             qPrintable(answer.value("error").toString()));
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY2(networkSnapshot() == snapshot,
             qPrintable(snapshotDifference(snapshot, networkSnapshot())));
}

// A QCoreApplication without a GUI is enough: the waits, sockets and processes need an event loop
// but no display.
QTEST_GUILESS_MAIN(TestLeaksE2e)
#include "test_leaks_e2e.moc"
