/*
 * Sends test packets by every path of interest and counts at the server which way they arrived. An
 * nftables table in the server's namespace holds named counters, split by whether a packet came in
 * through the tunnel interface. Resetting loads that table with zeroed counters; sending emits the
 * probes and then marker packets, and waits until the markers are counted. Only then is it useful
 * to read the counters and sum up the direct ones. The counter names tie rules, listing and
 * evaluation together.
 */
#include "netns/leak_probe.h"

#include "netns/netns_topology.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QRegularExpression>
#include <QThread>

#include <arpa/inet.h>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

const QString serverTunnel = QStringLiteral("zelmora_srv");
constexpr quint16 probePort = 7;
// Differs from the probe port because both go to the same LAN address and must land in separate
// counters.
constexpr quint16 markerPort = 9;

QString world(int family) {
    return qEnvironmentVariable(family == 6 ? "ZELMORA_WORLD_IPV6" : "ZELMORA_WORLD_IPV4");
}
QString lan(int family) {
    return qEnvironmentVariable(family == 6 ? "ZELMORA_LAN_IPV6" : "ZELMORA_LAN_IPV4");
}

// A rule may only refer to a counter declared in the table, so each name used in recorderRules()
// has to appear here. The loops add names such as "tunnel_tcp4" and "direct_icmp6".
QStringList counterNames() {
    QStringList names{"lan_udp4", "lan_udp6",   "dns_tunnel_server", "dns_tunnel_other",
                      "dns_lan",  "dns_direct", "marker4",           "marker6"};
    for (const char* path : {"tunnel", "direct"})
        for (const char* kind : {"tcp", "udp", "icmp"})
            for (const char* family : {"4", "6"})
                names.append(QString("%1_%2%3").arg(path, kind, family));
    return names;
}

QByteArray recorderRules() {
    // Deleting a missing table is an error, so it is declared first, then deleted and built anew.
    // This works whether or not it existed, and the counters start at zero.
    QString text = "table inet leakprobe\ndelete table inet leakprobe\ntable inet leakprobe {\n";
    for (const QString& name : counterNames())
        text += "\tcounter " + name + " {}\n";
    // Prerouting sees packets before it is decided whether they are delivered or forwarded, and
    // priority -400 comes ahead of connection tracking. The recorder itself drops nothing.
    text += "\tchain prerouting {\n\t\ttype filter hook prerouting priority -400; policy accept;\n";
    // The accept ends this chain, so a packet raises one counter at most and the first matching
    // rule wins. Specific rules must therefore stay above general ones.
    auto rule = [&text](const QString& match, const QString& counter) {
        text += "\t\t" + match + " counter name \"" + counter + "\" accept\n";
    };
    const QString throughTunnel = "iifname \"" + serverTunnel + "\"";
    const QString directly = "iifname != \"" + serverTunnel + "\"";
    rule(directly + " ip daddr " + lan(4) + QString(" udp dport %1").arg(markerPort), "marker4");
    rule(directly + " ip6 daddr " + lan(6) + QString(" udp dport %1").arg(markerPort), "marker6");
    rule(throughTunnel + " ip daddr 10.77.0.1 meta l4proto { tcp, udp } th dport 53",
         "dns_tunnel_server");
    rule(throughTunnel + " ip6 daddr fd77::1 meta l4proto { tcp, udp } th dport 53",
         "dns_tunnel_server");
    rule(throughTunnel + " meta l4proto { tcp, udp } th dport 53", "dns_tunnel_other");
    rule(directly + " ip daddr " + lan(4) + " meta l4proto { tcp, udp } th dport 53", "dns_lan");
    rule(directly + " ip6 daddr " + lan(6) + " meta l4proto { tcp, udp } th dport 53", "dns_lan");
    rule(directly + " meta l4proto { tcp, udp } th dport 53", "dns_direct");
    rule(directly + " ip daddr " + lan(4) + QString(" udp dport %1").arg(probePort), "lan_udp4");
    rule(directly + " ip6 daddr " + lan(6) + QString(" udp dport %1").arg(probePort), "lan_udp6");
    for (const auto& [path, match] :
         {std::pair{QString("tunnel"), throughTunnel}, std::pair{QString("direct"), directly}}) {
        for (const int family : {4, 6}) {
            const QString ip = family == 6 ? "ip6" : "ip";
            const QString to = match + " " + ip + " daddr " + world(family);
            const QString suffix = QString::number(family);
            // The name is put together in the same way as in counterNames(), for example "direct"
            // + "_tcp" + "6".
            rule(to + QString(" tcp dport %1").arg(probePort), path + "_tcp" + suffix);
            rule(to + QString(" udp dport %1").arg(probePort), path + "_udp" + suffix);
            rule(to + (family == 6 ? " icmpv6 type echo-request" : " icmp type echo-request"),
                 path + "_icmp" + suffix);
        }
    }
    text += "\t}\n}\n";
    return text.toLatin1();
}

// Accepts literal addresses only; a host name gives nullopt, leaves the length unset and makes the
// senders skip the target.
std::optional<sockaddr_storage> socketAddress(const QString& text, quint16 port,
                                              socklen_t* length) {
    sockaddr_storage storage{};
    const QHostAddress address(text);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        // Qt returns the IPv4 address in host byte order, so it is swapped, whereas the IPv6 bytes
        // below are already in network order.
        v4->sin_addr.s_addr = htonl(address.toIPv4Address());
        *length = sizeof(sockaddr_in);
    } else if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&storage);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&v6->sin6_addr, bytes.c, 16);
        *length = sizeof(sockaddr_in6);
    } else {
        return std::nullopt;
    }
    return storage;
}

// Each send is fire and forget: a refusal by a firewall (EPERM) is an outcome, not a failure.
void sendDatagram(int type, int protocol, const QString& to, quint16 port, const QByteArray& data,
                  quint32 mark = 0) {
    socklen_t length = 0;
    const auto address = socketAddress(to, port, &length);
    if (!address)
        return;
    const int fd = ::socket(address->ss_family, type | SOCK_CLOEXEC, protocol);
    if (fd < 0)
        return;
    // Has to be set before sending, as the mark is attached to packets when they leave. Zero is
    // the socket's default and needs no call.
    if (mark != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_MARK, &mark, sizeof(mark));
    ::sendto(fd, data.constData(), size_t(data.size()), 0,
             reinterpret_cast<const sockaddr*>(&*address), length);
    ::close(fd);
}

void sendSyn(const QString& to, quint16 port) {
    socklen_t length = 0;
    const auto address = socketAddress(to, port, &length);
    if (!address)
        return;
    // Non-blocking, so connect() returns at once and does not wait for an answer that may never
    // come.
    const int fd = ::socket(address->ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // The SYN leaves within connect(); closing a half-open socket sends nothing more.
    ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), length);
    ::close(fd);
}

// Internet checksum: adds up big-endian 16-bit words, folds the carries back in and inverts. The
// IPv4 packet of sendEcho() sums to 0x22460, folds to 0x2462 and yields 0xdb9d.
quint16 checksum(const QByteArray& data) {
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        sum += quint16(quint8(data[i]) << 8 | quint8(data[i + 1]));
    // An odd last byte counts as the high half of a word padded with zero.
    if (data.size() % 2)
        sum += quint16(quint8(data.back()) << 8);
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

void sendEcho(const QString& to) {
    const bool v6 = QHostAddress(to).protocol() == QAbstractSocket::IPv6Protocol;
    // Type, code, checksum, identifier, sequence, payload; the kernel sums ICMPv6 itself.
    QByteArray packet("\x08\x00\x00\x00\x4c\x4b\x00\x01leak-probe", 18);
    if (v6) {
        // Echo request is type 128 in ICMPv6 and 8 in ICMPv4.
        packet[0] = char(128);
    } else {
        // Computed while the checksum field is still zero, then stored high byte first.
        const quint16 sum = checksum(packet);
        packet[2] = char(sum >> 8);
        packet[3] = char(sum & 0xff);
    }
    sendDatagram(SOCK_RAW, v6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP), to, 0, packet);
}

QByteArray dnsQuery() {
    // Id, flags (recursion desired), one question: leak.zelmora.test A IN.
    QByteArray query("\x5a\x6b\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12);
    // Each label is preceded by its length, so "leak" becomes 4 and four letters. The explicit
    // sizes around the loop are needed because the literals contain zero bytes.
    for (const QByteArray& label : QByteArray("leak.zelmora.test").split('.'))
        query += char(label.size()) + label;
    // The zero byte ending the name, then type and class, two bytes each.
    query += QByteArray("\x00\x00\x01\x00\x01", 5);
    return query;
}

QStringList nameservers() {
    QFile file("/etc/resolv.conf");
    QStringList servers;
    if (!file.open(QIODevice::ReadOnly))
        return servers;
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Collapses tabs and repeated spaces, so the address is the second word. Commented lines
        // fail the comparison of the first word.
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && words[0] == "nameserver")
            servers.append(QString::fromLatin1(words[1]));
    }
    return servers;
}

} // namespace

QHostAddress LeakProbe::tunnelDnsServer() {
    // Must stay equal to the address in the "dns_tunnel_server" rule.
    return QHostAddress("10.77.0.1");
}

LeakProbe::LeakProbe() {
    reset();
}

LeakProbe::~LeakProbe() {
    // Declaring the table first lets the removal succeed even if it was never installed.
    NetnsTopology::runInServer({"nft", "-f", "-"},
                               "table inet leakprobe\ndelete table inet leakprobe\n");
}

void LeakProbe::reset() {
    const ToolResult result = NetnsTopology::runInServer({"nft", "-f", "-"}, recorderRules());
    isInstalled = result.ok();
    if (!isInstalled)
        qWarning("the leak recorder was refused: %s", result.error.constData());
    // Goes back to zero along with the marker counters, since sendAll() compares the two.
    markersSeen = 0;
}

bool LeakProbe::sendAll(quint32 engineMark) {
    for (const int family : {4, 6}) {
        sendSyn(world(family), probePort);
        sendDatagram(SOCK_DGRAM, 0, world(family), probePort, "leak-probe");
        sendEcho(world(family));
        sendDatagram(SOCK_DGRAM, 0, lan(family), probePort, "leak-probe");
    }
    const QByteArray query = dnsQuery();
    // The world addresses are asked as well, to cover DNS sent to servers that are not configured.
    // For TCP a SYN is enough, as the recorder counts packets.
    for (const QString& server : nameservers() + QStringList{world(4), world(6)}) {
        sendDatagram(SOCK_DGRAM, 0, server, 53, query);
        sendSyn(server, 53);
    }
    for (const int family : {4, 6})
        sendDatagram(SOCK_DGRAM, 0, lan(family), markerPort, "leak-probe-marker", engineMark);
    // Counters add up over calls, so the third call after a reset waits for three markers per
    // family.
    ++markersSeen;
    const QDeadlineTimer deadline(10000);
    auto markersArrived = [this] {
        const QMap<QString, qint64> now = counts();
        return now.value("marker4") >= markersSeen && now.value("marker6") >= markersSeen;
    };
    while (!markersArrived()) {
        // Gives up after ten seconds; the counts then say nothing reliable about the probes.
        if (deadline.hasExpired())
            return false;
        QThread::msleep(20);
    }
    return true;
}

QMap<QString, qint64> LeakProbe::counts() const {
    QMap<QString, qint64> result;
    const ToolResult listing =
        NetnsTopology::runInServer({"nft", "list", "counters", "table", "inet", "leakprobe"});
    // Reads "counter marker4 { packets 3 bytes 120 }" as marker4 = 3, also across line breaks. If
    // nothing matches, the map is empty and value() gives 0.
    static const QRegularExpression counter(R"(counter (\w+) \{\s*packets (\d+))");
    for (auto it = counter.globalMatch(QString::fromLatin1(listing.output)); it.hasNext();) {
        const auto match = it.next();
        result.insert(match.captured(1), match.captured(2).toLongLong());
    }
    return result;
}

qint64 LeakProbe::directLeaks(const QMap<QString, qint64>& counts) {
    // Added separately because its name lacks the "direct_" prefix. LAN traffic and markers are
    // left out: direct_tcp4=1, dns_direct=2 and dns_lan=4 give 3.
    qint64 leaks = counts.value("dns_direct");
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.key().startsWith("direct_"))
            leaks += it.value();
    return leaks;
}

QString LeakProbe::describe(const QMap<QString, qint64>& counts) {
    QStringList seen;
    // The map is sorted by key, so the text lists counters in a fixed order, as in "direct_tcp4=1
    // dns_direct=2".
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > 0)
            seen.append(QString("%1=%2").arg(it.key()).arg(it.value()));
    return seen.isEmpty() ? QString("nothing arrived") : seen.join(' ');
}
