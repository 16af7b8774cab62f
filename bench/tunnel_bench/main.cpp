// Our tunnel against one brought up by hand with the same engine between the same namespaces:
// throughput (iperf3) and time from start to the first received byte - ours with the kill
// switch and DNS, the hand-made one without either. Then the processor time the service and
// every process it started use while our tunnel is connected and idle, with a client taking its
// traffic events. Runs inside tests/support/netns/with_topology (bench/tunnel does that) and
// prints the figures.
#include "hand_tunnel.h"
#include "process_cpu.h"
#include "tunnel_measure.h"

#include "netns/netns_topology.h"
#include "netns/tunneld_process.h"
#include "platform/linux_tunnel_plugin.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <QCoro/QCoroTask>

#include <algorithm>
#include <iostream>
#include <unistd.h>

namespace {

// On a shared machine one 2-s run differs from the next by several per cent, more than the
// firewall costs; longer runs and more pairs narrow the median for both sides alike.
constexpr int rounds = 15;
constexpr int iperfSeconds = 3;
constexpr int idleSeconds = 60;

QCoro::Task<bool> succeeded(QCoro::Task<void>& task) {
    try {
        co_await task;
    } catch (const std::exception& error) {
        std::cerr << "tunnel_bench: " << error.what() << std::endl;
        co_return false;
    }
    co_return true;
}

bool run(QCoro::Task<void> task) {
    return QCoro::waitFor(succeeded(task));
}

double median(QList<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void runEventsFor(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

struct Sample {
    double startSeconds = 0;
    double bitsPerSecond = 0;
};

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    if (!NetnsTopology::available()) {
        std::cerr << "tunnel_bench: run through tests/support/netns/with_topology" << std::endl;
        return 2;
    }
    const QString target = NetnsTopology::hostBehind();
    const WireGuardKeyPair keys = WireGuardKeyPair::generate();
    NetnsTopology::addServerPeer(keys.publicKey, "10.77.0.2/32");
    QProcess iperfServer;
    iperfServer.start("ip", {"netns", "exec", NetnsTopology::serverNamespace(), "iperf3",
                             "--server", "--bind", target});
    iperfServer.waitForStarted();
    QThread::msleep(300);

    QTemporaryDir dir;
    TunneldProcess tunneld(ZELMORA_TUNNELD_PATH, dir.path() + "/tunnel.sock",
                           dir.path() + "/state");
    if (!tunneld.start())
        return 1;
    LinuxTunnelPlugin plugin(tunneld.socketPath());
    if (!run(plugin.initialize("zelmora_wg", "", "Zelmora VPN")))
        return 1;
    // Ours as a user gets it: a full tunnel, so the kill switch's table is in place, with a DNS
    // server applied to the namespace's resolv.conf; the hand-made one routes the target only and
    // has no firewall and no DNS.
    const QString config = NetnsTopology::clientConfig(
        keys, "0.0.0.0/0", NetnsTopology::serverPublicKey(), "DNS = 10.77.0.1\n");
    const QByteArray setconf = QStringLiteral("[Interface]\nPrivateKey = %1\n\n[Peer]\nPublicKey = "
                                              "%2\nEndpoint = %3\nAllowedIPs = %4/32\n")
                                   .arg(keys.privateKey, NetnsTopology::serverPublicKey(),
                                        NetnsTopology::serverEndpoint(), target)
                                   .toLatin1();

    auto measureOurs = [&]() -> std::optional<Sample> {
        const qint64 started = steadyNowNs();
        if (!run(plugin.startVpn(NetnsTopology::serverEndpoint(), config, "", {})))
            return std::nullopt;
        const auto start = secondsToFirstReceivedByte("zelmora_wg", target, started);
        const auto bits = iperfBitsPerSecond(target, iperfSeconds);
        run(plugin.stopVpn());
        if (!start || !bits)
            return std::nullopt;
        return Sample{*start, *bits};
    };
    auto measureHand = [&]() -> std::optional<Sample> {
        HandTunnel handTunnel;
        const qint64 started = steadyNowNs();
        if (!handTunnel.up(setconf, "10.77.0.2/32", target + "/32"))
            return std::nullopt;
        const auto start = secondsToFirstReceivedByte(HandTunnel::interfaceName, target, started);
        const auto bits = iperfBitsPerSecond(target, iperfSeconds);
        if (!start || !bits)
            return std::nullopt;
        return Sample{*start, *bits};
    };

    // Pairs of neighbouring measurements, in alternating order, so that a busy neighbour on the
    // machine weighs on both sides of each ratio alike.
    QList<double> startRatios;
    QList<double> throughputRatios;
    for (int round = 0; round < rounds; ++round) {
        std::optional<Sample> our;
        std::optional<Sample> hand;
        if (round % 2 == 0) {
            our = measureOurs();
            hand = measureHand();
        } else {
            hand = measureHand();
            our = measureOurs();
        }
        if (!our || !hand) {
            std::cerr << "tunnel_bench: a measurement failed in round " << round << std::endl;
            return 1;
        }
        startRatios.append(our->startSeconds / hand->startSeconds);
        throughputRatios.append(our->bitsPerSecond / hand->bitsPerSecond);
        std::cerr << "round " << round << ": start " << our->startSeconds << " s vs "
                  << hand->startSeconds << " s, throughput " << our->bitsPerSecond / 1e6 << " vs "
                  << hand->bitsPerSecond / 1e6 << " Mbit/s" << std::endl;
    }
    std::cout << "tunnel_throughput_ratio: " << median(throughputRatios) << std::endl;
    std::cout << "tunnel_start_ratio: " << median(startRatios) << std::endl;

    // Connected and idle, the plug-in reading its traffic events as the home screen does.
    if (!run(plugin.startVpn(NetnsTopology::serverEndpoint(), config, "", {})) ||
        !secondsToFirstReceivedByte("zelmora_wg", target, steadyNowNs()))
        return 1;
    runEventsFor(2000);
    const qint64 ticksBefore = processTreeTicks(tunneld.processId());
    const qint64 before = steadyNowNs();
    runEventsFor(idleSeconds * 1000);
    const double seconds = double(steadyNowNs() - before) / 1e9;
    const double cpuSeconds =
        double(processTreeTicks(tunneld.processId()) - ticksBefore) / double(sysconf(_SC_CLK_TCK));
    run(plugin.stopVpn());
    std::cout << "service_connected_cpu_percent: " << cpuSeconds / seconds * 100 << std::endl;
    NetnsTopology::removeServerPeer(keys.publicKey);
    iperfServer.kill();
    iperfServer.waitForFinished();
    return 0;
}
