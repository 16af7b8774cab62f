/*
 * Measures a tunnel from outside, through the kernel's receive counter for the interface and
 * through iperf3's JSON report. The start time is passed in as a steadyNowNs() reading, so both
 * ends of the interval come from the same monotonic clock. Failures and timeouts come back as an
 * empty optional.
 */
#include "tunnel_measure.h"

#include "netns/netns_topology.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <QUdpSocket>

#include <chrono>

qint64 steadyNowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

namespace {
qint64 receivedBytes(const QString& interfaceName) {
    QFile file("/sys/class/net/" + interfaceName + "/statistics/rx_bytes");
    // An interface that does not exist yet reads as 0, the same as one without traffic, so polling
    // can begin early.
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toLongLong() : 0;
}
} // namespace

std::optional<double> secondsToFirstReceivedByte(const QString& interfaceName,
                                                 const QString& target, qint64 startedAtNs,
                                                 int timeoutMs) {
    QUdpSocket probe;
    const QHostAddress address(target);
    const QDeadlineTimer deadline(timeoutMs);
    QElapsedTimer sinceProbe;
    sinceProbe.start();
    probe.writeDatagram("probe", address, 9);
    while (!deadline.hasExpired()) {
        // The counter is cumulative, so the result is meaningful only for an interface that had
        // received nothing before the measured start.
        if (receivedBytes(interfaceName) > 0)
            return double(steadyNowNs() - startedAtNs) / 1e9;
        // Probes sent before the tunnel is ready may be lost, hence a new one about every 5 ms,
        // while the counter is polled at a finer 200 µs.
        if (sinceProbe.elapsed() >= 5) {
            probe.writeDatagram("probe", address, 9);
            sinceProbe.restart();
        }
        QCoreApplication::processEvents();
        QThread::usleep(200);
    }
    return std::nullopt;
}

std::optional<double> iperfBitsPerSecond(const QString& server, int seconds) {
    const ToolResult result =
        runTool("iperf3", {"--client", server, "--time", QString::number(seconds), "--json"}, {},
                (seconds + 20) * 1000);
    if (!result.ok())
        return std::nullopt;
    const QJsonObject end = QJsonDocument::fromJson(result.output).object().value("end").toObject();
    // Absent or mistyped JSON fields fall through to 0, which is returned as no result.
    const double bits = end.value("sum_received").toObject().value("bits_per_second").toDouble();
    return bits > 0 ? std::optional(bits) : std::nullopt;
}
