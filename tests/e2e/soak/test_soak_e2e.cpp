// 100 connect and disconnect cycles of the client core through the real tunnel (reference
// backend, zelmora-tunneld, a wireguard-go server peer next door). Afterwards nothing of the
// tunnels may remain - interfaces, rules, routes, DNS, file descriptors, child processes - and
// the client's resident memory may have grown by less than 5 MB since the warm-up.
#include "client_core.h"
#include "netns/netns_topology.h"
#include "netns/network_snapshot.h"
#include "netns/tunnel_processes.h"
#include "netns/tunneld_process.h"
#include "reference_backend.h"
#include "task_runner.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QSslCertificate>
#include <QTest>

#include <iostream>
#include <memory>
#include <net/if.h>
#include <unistd.h>

namespace {

// Counted from 1, and the warm-up readings are taken inside the same loop after cycle 5, so 95
// cycles lie between the two measurements.
constexpr int cycles = 100;
constexpr int warmUpCycles = 5;
// A steady growth of about 54 KiB per cycle over the 95 cycles after the warm-up reaches this
// limit.
constexpr qint64 allowedGrowth = 5 * 1024 * 1024;

const QString password = QStringLiteral("Passw0rd!");

// The second field of statm is the resident set in pages, so it is multiplied by the page size:
// 2000 pages of 4096 bytes give 8192000. Returns -1 when the file can't be opened or has too few
// fields.
qint64 residentBytes() {
    QFile statm("/proc/self/statm");
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.size() > 1 ? fields[1].toLongLong() * sysconf(_SC_PAGESIZE) : -1;
}

// Counts the links in the process's fd folder. QDir::System is needed because links to sockets and
// pipes point at no real path, and QDir would leave them out without it.
int openDescriptors(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                   .entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)
                   .size());
}

// Process ids whose parent is `pid`.
QStringList childrenOf(qint64 pid) {
    QStringList children;
    // The kernel lists children per thread, under the thread that created them, so the lists of
    // the process's threads are joined. A thread that ends between the listing and the open is
    // skipped.
    for (const QString& task : QDir(QStringLiteral("/proc/%1/task").arg(pid))
                                   .entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile file(QStringLiteral("/proc/%1/task/%2/children").arg(pid).arg(task));
        if (file.open(QIODevice::ReadOnly))
            children += QString::fromLatin1(file.readAll()).split(' ', Qt::SkipEmptyParts);
    }
    return children;
}

} // namespace

class TestSoakE2e : public QObject {
    Q_OBJECT

private slots:
    void connectAndDisconnectManyTimes();

private:
    // One full cycle through the bloc; false with a message when it went wrong.
    bool cycle(ClientCore& client, const ServerInfo& server, QString& failure);
};

bool TestSoakE2e::cycle(ClientCore& client, const ServerInfo& server, QString& failure) {
    // The client is still disconnected when a cycle begins. With the list emptied, the wait below
    // takes "disconnected" for a failed attempt only after something new has been seen, and not
    // for the state left by the previous cycle.
    client.seen.clear();
    client.connectTo(server);
    // Ends on success or on an early failure, so a refused connection doesn't use up the 30
    // seconds. The second check of VpnConnected then tells success from failure and timeout.
    if (!QTest::qWaitFor(
            [&] {
                return client.is<VpnConnected>() ||
                       (client.is<VpnDisconnected>() && !client.seen.isEmpty());
            },
            30000) ||
        !client.is<VpnConnected>()) {
        QTest::qWait(1000); // the failure's message may follow the state
        failure = "not connected: " + describe(client.state()) + " " + client.errorsSeen();
        return false;
    }
    // The client's state alone is not enough: the interface must exist while connected and be gone
    // after the disconnect, in every cycle.
    if (!tunnelInterfaceExists()) {
        failure = "connected without an interface";
        return false;
    }
    client.disconnect();
    if (!QTest::qWaitFor([&] { return client.is<VpnDisconnected>(); }, 20000)) {
        failure = "not disconnected: " + describe(client.state());
        return false;
    }
    if (tunnelInterfaceExists()) {
        failure = "disconnected with the interface still there";
        return false;
    }
    return true;
}

void TestSoakE2e::connectAndDisconnectManyTimes() {
    if (geteuid() != 0)
        QSKIP("needs root");
    QVERIFY2(NetnsTopology::available(), "run through tests/support/netns/with_topology");
    // Taken before the backend and the tunnel service start, as the reference for the comparison
    // at the end.
    const QString baseline = networkSnapshot();
    const QString runDir = QDir::tempPath() + "/soak";
    QVERIFY(QDir().mkpath(runDir));

    ReferenceBackend backend(
        {"--wg-interface", NetnsTopology::serverInterface(), "--wg-endpoint",
         NetnsTopology::serverEndpoint(), "--wg-subnet", "10.77.0.0/24", "--wg-allowed-ips",
         NetnsTopology::hostBehind() + "/32"},
        {{"servers", QJsonArray{QJsonObject{{"code", "free-1"}, {"is_free_server", true}}}},
         {"accounts", QJsonArray{QJsonObject{{"username", "soak_user"}, {"password", password}}}}});
    QString error;
    QVERIFY2(backend.start(error), qPrintable(error));
    // Filled in only after the backend has started, because the address contains the port it
    // reports.
    HttpClientSettings::defaults().baseUrl =
        QUrl(QStringLiteral("https://127.0.0.1:%1/api/v1").arg(backend.port()));
    HttpClientSettings::defaults().extraCaCertificates =
        QSslCertificate::fromPath(backend.caFile());

    TunneldProcess tunneld(ZELMORA_TUNNELD_PATH, runDir + "/tunnel.sock", runDir + "/state");
    QVERIFY(tunneld.start());
    // Read while the backend and the service are already running, so processes they added under
    // this one belong to the expected list and don't count as leftovers.
    const QStringList ownChildrenBefore = childrenOf(getpid());

    {
        // The client lives only in this block. It is destroyed before the process and network
        // checks that follow, so they also cover what its destruction leaves behind.
        ClientCore client(tunneld.socketPath(), NetnsTopology::hostBehind());
        runTask(client.auth->login("soak_user", password));
        ServerInfo server;
        for (const ServerInfo& candidate : runTask(client.servers->listServers()))
            if (candidate.code == "free-1")
                server = candidate;
        QCOMPARE(server.code, QString("free-1"));
        client.startVpn();
        // The first cycle must start from a settled disconnected state, which the client reaches
        // some time after startVpn().
        QVERIFY(QTest::qWaitFor([&] { return client.is<VpnDisconnected>(); }, 10000));

        qint64 warmResident = 0;
        int warmClientFds = 0;
        int warmServiceFds = 0;
        for (int i = 1; i <= cycles; ++i) {
            QString failure;
            QVERIFY2(cycle(client, server, failure),
                     qPrintable(QStringLiteral("cycle %1: %2").arg(i).arg(failure)));
            if (i == warmUpCycles) {
                // qWait keeps the event loop running, so pending deletions and late replies can
                // finish before the readings. The same pause precedes the final readings, which
                // keeps the two sets comparable.
                QTest::qWait(200);
                warmResident = residentBytes();
                warmClientFds = openDescriptors(getpid());
                warmServiceFds = openDescriptors(tunneld.processId());
            }
        }
        QTest::qWait(200);
        const qint64 endResident = residentBytes();
        const int endClientFds = openDescriptors(getpid());
        const int endServiceFds = openDescriptors(tunneld.processId());
        // With 40 MiB after the warm-up and 43 MiB at the end, growth is 3 MiB and passes; a
        // shrinking client gives a negative value and passes too.
        const qint64 growth = endResident - warmResident;
        std::cout << "soak: " << cycles << " cycles; client resident memory " << warmResident / 1024
                  << " KiB after " << warmUpCycles << " cycles, " << endResident / 1024
                  << " KiB at the end, growth " << growth / 1024 << " KiB; descriptors client "
                  << warmClientFds << " -> " << endClientFds << ", tunnel service "
                  << warmServiceFds << " -> " << endServiceFds << std::endl;
        QVERIFY2(growth < allowedGrowth, qPrintable(QString::number(growth)));
        // A descriptor kept per cycle would show as dozens; a few may come and go with the
        // HTTP connections the client keeps.
        QVERIFY2(endClientFds <= warmClientFds + 3,
                 qPrintable(QStringLiteral("%1 -> %2").arg(warmClientFds).arg(endClientFds)));
        // No slack here, unlike for the client: one descriptor more than after the warm-up fails
        // the test.
        QVERIFY2(endServiceFds <= warmServiceFds,
                 qPrintable(QStringLiteral("%1 -> %2").arg(warmServiceFds).arg(endServiceFds)));
        // After the last disconnect no stored connection may remain in the preferences.
        QVERIFY(!runTask(client.preferences->readConnection()));
    }

    // No engine or helper left under the service, none added under the client.
    QVERIFY2(childrenOf(tunneld.processId()).isEmpty(),
             qPrintable(childrenOf(tunneld.processId()).join(' ')));
    QCOMPARE(childrenOf(getpid()), ownChildrenBefore);
    // Checked while the service is still running, so the clean state comes from the disconnects
    // and not from the service's shutdown. Terminating it first would blur that.
    QVERIFY(!tunnelInterfaceExists());
    QVERIFY2(networkSnapshot() == baseline,
             qPrintable(snapshotDifference(baseline, networkSnapshot())));
    QVERIFY(tunneld.terminate());
}

int main(int argc, char* argv[]) {
    // Must exist before the test runs, since the waits, timers and sockets depend on its event
    // loop.
    QCoreApplication app(argc, argv);
    // A hundred cycles of progress lines would bury what matters: warnings only.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    TestSoakE2e test;
    return QTest::qExec(&test, argc, argv);
}

#include "test_soak_e2e.moc"
