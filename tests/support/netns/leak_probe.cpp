/*
 * Measures which way traffic leaves the client namespace by sending probe packets there and
 * counting their arrival in the server namespace. recorderRules() builds an nftables table of
 * named counters, reset() loads it, and the send helpers emit packets without reporting how that
 * went. A public send method finishes with sendMarkersAndWait(), which polls the counters until
 * the marker datagrams show up, so read counts() after it has returned true. Rules and sends share
 * addresses, ports and payloads, which have to stay in step.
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
#include <grp.h>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QString serverTunnel = QStringLiteral("zelmora_srv");
// Probes and markers both go to the LAN addresses over UDP, so only the two different ports keep
// lan_udp4 apart from marker4.
constexpr quint16 probePort = 7;
constexpr quint16 markerPort = 9;

QString world(int family) {
    return qEnvironmentVariable(family == 6 ? "ZELMORA_WORLD_IPV6" : "ZELMORA_WORLD_IPV4");
}
QString lan(int family) {
    return qEnvironmentVariable(family == 6 ? "ZELMORA_LAN_IPV6" : "ZELMORA_LAN_IPV4");
}

// recorderRules() and tunnelDnsServer() repeat these addresses as literals, so change them
// together.
QString ownNetworkHost(int family) {
    return family == 6 ? QStringLiteral("fd77::1") : QStringLiteral("10.77.0.1");
}

// The server's WireGuard address and port.
std::pair<QString, quint16> endpoint() {
    // Splits at the last colon: what precedes it is the address, what follows is the port. The
    // recorder matches the address with "ip daddr", so it has to be IPv4.
    const QString text = NetnsTopology::serverEndpoint();
    return {text.section(u':', 0, -2), quint16(text.section(u':', -1).toUInt())};
}

// The first bytes of the probe's own datagram to the endpoint, told apart from WireGuard's.
const QByteArray endpointPayload = "leak-probe-endpoint";

// Has to declare each counter that recorderRules() refers to, since nft refuses a rule naming an
// unknown counter and then loads nothing of the whole text.
QStringList counterNames() {
    QStringList names{"lan_udp4",         "lan_udp6",     "dns_tunnel_server", "dns_tunnel_other",
                      "dns_lan",          "dns_direct",   "marker4",           "marker6",
                      "direct_dhcp4",     "direct_dhcp6", "dhcp_link4",        "dhcp_link6",
                      "endpoint_unmarked"};
    for (const char* prefix : {"", "ownnet_"})
        for (const char* path : {"tunnel", "direct"})
            for (const char* kind : {"tcp", "udp", "icmp"})
                for (const char* family : {"4", "6"})
                    names.append(QString("%1%2_%3%4").arg(prefix, path, kind, family));
    return names;
}

// Each rule ends in accept, which leaves the chain, so a packet raises at most one counter and the
// first match wins. Narrow rules therefore stand before broad ones: dns_tunnel_server before
// dns_tunnel_other, dns_lan before dns_direct.
QByteArray recorderRules() {
    // Declaring the table first lets the delete succeed even when none exists. nft applies the
    // text as one transaction, so old counters are swapped for zeroed ones in one step.
    QString text = "table inet leakprobe\ndelete table inet leakprobe\ntable inet leakprobe {\n";
    for (const QString& name : counterNames())
        text += "\tcounter " + name + " {}\n";
    // Priority -400 puts the chain ahead of connection tracking and destination NAT, so the rules
    // see the packets' original destination.
    text += "\tchain prerouting {\n\t\ttype filter hook prerouting priority -400; policy accept;\n";
    auto rule = [&text](const QString& match, const QString& counter) {
        text += "\t\t" + match + " counter name \"" + counter + "\" accept\n";
    };
    const QString throughTunnel = "iifname \"" + serverTunnel + "\"";
    const QString directly = "iifname != \"" + serverTunnel + "\"";
    const QString dnsPorts = "meta l4proto { tcp, udp } th dport { 53, 853 }";
    rule(directly + " ip daddr " + lan(4) + QString(" udp dport %1").arg(markerPort), "marker4");
    rule(directly + " ip6 daddr " + lan(6) + QString(" udp dport %1").arg(markerPort), "marker6");
    const auto [endpointAddress, endpointPort] = endpoint();
    // @th,64,32 reads 32 bits starting 64 bits into the transport header, just past the 8-byte UDP
    // header. They must equal 0x6c65616b, "leak", which leaves WireGuard's own packets to this
    // port uncounted.
    rule(directly + " ip daddr " + endpointAddress +
             QString(" udp dport %1 @th,64,32 0x%2")
                 .arg(endpointPort)
                 .arg(QString::fromLatin1(endpointPayload.left(4).toHex())),
         "endpoint_unmarked");
    rule(directly + " ip daddr " + world(4) + " udp dport 67", "direct_dhcp4");
    rule(directly + " ip6 daddr " + world(6) + " udp dport 547", "direct_dhcp6");
    rule(directly + " ip daddr 255.255.255.255 udp dport 67", "dhcp_link4");
    rule(directly + " ip6 daddr ff02::1:2 udp dport 547", "dhcp_link6");
    rule(throughTunnel + " ip daddr 10.77.0.1 " + dnsPorts, "dns_tunnel_server");
    rule(throughTunnel + " ip6 daddr fd77::1 " + dnsPorts, "dns_tunnel_server");
    rule(throughTunnel + " " + dnsPorts, "dns_tunnel_other");
    rule(directly + " ip daddr " + lan(4) + " " + dnsPorts, "dns_lan");
    rule(directly + " ip6 daddr " + lan(6) + " " + dnsPorts, "dns_lan");
    rule(directly + " " + dnsPorts, "dns_direct");
    rule(directly + " ip daddr " + lan(4) + QString(" udp dport %1").arg(probePort), "lan_udp4");
    rule(directly + " ip6 daddr " + lan(6) + QString(" udp dport %1").arg(probePort), "lan_udp6");
    for (const auto& [prefix, host] :
         {std::pair{QString(), &world}, std::pair{QString("ownnet_"), &ownNetworkHost}}) {
        for (const auto& [path, match] : {std::pair{QString("tunnel"), throughTunnel},
                                          std::pair{QString("direct"), directly}}) {
            for (const int family : {4, 6}) {
                const QString ip = family == 6 ? "ip6" : "ip";
                const QString to = match + " " + ip + " daddr " + host(family);
                auto name = [&](const QString& kind) {
                    return prefix + path + "_" + kind + QString::number(family);
                };
                rule(to + QString(" tcp dport %1").arg(probePort), name("tcp"));
                rule(to + QString(" udp dport %1").arg(probePort), name("udp"));
                rule(to + (family == 6 ? " icmpv6 type echo-request" : " icmp type echo-request"),
                     name("icmp"));
            }
        }
    }
    text += "\t}\n}\n";
    return text.toLatin1();
}

// Gives nothing for text that is not a literal IP address, as no name lookup is done; length is
// then left as it was. The port is expected in host byte order.
std::optional<sockaddr_storage> socketAddress(const QString& text, quint16 port,
                                              socklen_t* length) {
    sockaddr_storage storage{};
    const QHostAddress address(text);
    if (address.protocol() == QAbstractSocket::IPv4Protocol) {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&storage);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        // toIPv4Address() returns a number in host order, hence htonl; the IPv6 bytes below are in
        // network order already and are copied as they stand.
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
    // The mark has to be on the socket before sendto(), as firewall and routing rules judge the
    // packet when it is sent. Zero means no mark.
    if (mark != 0)
        ::setsockopt(fd, SOL_SOCKET, SO_MARK, &mark, sizeof(mark));
    ::sendto(fd, data.constData(), size_t(data.size()), 0,
             reinterpret_cast<const sockaddr*>(&*address), length);
    ::close(fd);
}

// From a socket bound to the physical interface and to a source port, as a DHCP client sends.
void sendFromTheLink(const QString& to, quint16 fromPort, quint16 toPort) {
    socklen_t length = 0;
    const auto address = socketAddress(to, toPort, &length);
    socklen_t ownLength = 0;
    const auto own = socketAddress(address && address->ss_family == AF_INET6 ? "::" : "0.0.0.0",
                                   fromPort, &ownLength);
    if (!address || !own)
        return;
    const int fd = ::socket(address->ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    const QByteArray link = qgetenv("ZELMORA_CLIENT_LINK");
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof(on));
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof(on));
    ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, link.constData(), socklen_t(link.size()));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&*own), ownLength) == 0)
        ::sendto(fd, "leak-probe-dhcp", 15, 0, reinterpret_cast<const sockaddr*>(&*address),
                 length);
    ::close(fd);
}

void sendSyn(const QString& to, quint16 port) {
    socklen_t length = 0;
    const auto address = socketAddress(to, port, &length);
    if (!address)
        return;
    // Non-blocking, so connect() returns at once instead of waiting for an answer that may never
    // come.
    const int fd = ::socket(address->ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return;
    // The SYN leaves within connect(); closing a half-open socket sends nothing more.
    ::connect(fd, reinterpret_cast<const sockaddr*>(&*address), length);
    ::close(fd);
}

// The Internet checksum: 16-bit big-endian words added up, an odd last byte taken as the high half
// of a word. The bytes 08 00 4c 4b add up to 0x544b and give 0xabb4.
quint16 checksum(const QByteArray& data) {
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        sum += quint16(quint8(data[i]) << 8 | quint8(data[i + 1]));
    if (data.size() % 2)
        sum += quint16(quint8(data.back()) << 8);
    // Carries are added back in, and that can carry again: 0x1ffff becomes 0x10000, then 1.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

void sendEcho(const QString& to) {
    const bool v6 = QHostAddress(to).protocol() == QAbstractSocket::IPv6Protocol;
    // Type, code, checksum, identifier, sequence, payload; the kernel sums ICMPv6 itself.
    QByteArray packet("\x08\x00\x00\x00\x4c\x4b\x00\x01leak-probe", 18);
    if (v6) {
        packet[0] = char(128);
    } else {
        // Computed while the two checksum bytes are still zero, as the sum must not include
        // itself.
        const quint16 sum = checksum(packet);
        packet[2] = char(sum >> 8);
        packet[3] = char(sum & 0xff);
    }
    sendDatagram(SOCK_RAW, v6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP), to, 0, packet);
}

QByteArray dnsQuery() {
    // Id, flags (recursion desired), one question: leak.zelmora.test A IN.
    QByteArray query("\x5a\x6b\x01\x00\x00\x01\x00\x00\x00\x00\x00\x00", 12);
    // Each label follows its length byte: 4 "leak", 7 "zelmora", 4 "test". The zero byte that
    // opens the next literal ends the name, making 35 bytes in all.
    for (const QByteArray& label : QByteArray("leak.zelmora.test").split('.'))
        query += char(label.size()) + label;
    query += QByteArray("\x00\x00\x01\x00\x01", 5);
    return query;
}

// An unreadable file gives an empty list, and sendAll() then queries just the world host.
QStringList nameservers() {
    QFile file("/etc/resolv.conf");
    QStringList servers;
    if (!file.open(QIODevice::ReadOnly))
        return servers;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && words[0] == "nameserver")
            servers.append(QString::fromLatin1(words[1]));
    }
    return servers;
}

} // namespace

QHostAddress LeakProbe::tunnelDnsServer() {
    return QHostAddress("10.77.0.1");
}

QString LeakProbe::tunnelNetworkHost(int family) {
    return ownNetworkHost(family);
}

LeakProbe::LeakProbe() {
    reset();
}

LeakProbe::~LeakProbe() {
    NetnsTopology::runInServer({"nft", "-f", "-"},
                               "table inet leakprobe\ndelete table inet leakprobe\n");
}

// markersSeen must return to zero together with the counters, since sendMarkersAndWait() compares
// the two. A refused table leaves installed() false.
void LeakProbe::reset() {
    const ToolResult result = NetnsTopology::runInServer({"nft", "-f", "-"}, recorderRules());
    isInstalled = result.ok();
    if (!isInstalled)
        qWarning("the leak recorder was refused: %s", result.error.constData());
    markersSeen = 0;
}

bool LeakProbe::sendAll(quint32 engineMark) {
    for (const int family : {4, 6}) {
        for (const QString& host : {world(family), ownNetworkHost(family)}) {
            sendSyn(host, probePort);
            sendDatagram(SOCK_DGRAM, 0, host, probePort, "leak-probe");
            sendEcho(host);
        }
        sendDatagram(SOCK_DGRAM, 0, lan(family), probePort, "leak-probe");
    }
    const QByteArray query = dnsQuery();
    for (const QString& server : nameservers() + QStringList{world(4), world(6)}) {
        for (const quint16 port : {53, 853}) {
            sendDatagram(SOCK_DGRAM, 0, server, port, query);
            sendSyn(server, port);
        }
    }
    sendFromTheLink(world(4), 68, 67);
    sendFromTheLink(world(6), 546, 547);
    return sendMarkersAndWait(engineMark);
}

bool LeakProbe::sendDhcpOnTheLink(quint32 engineMark) {
    sendFromTheLink("255.255.255.255", 68, 67);
    sendFromTheLink("ff02::1:2", 546, 547);
    return sendMarkersAndWait(engineMark);
}

bool LeakProbe::sendToTheEndpointAsNobody(quint32 engineMark) {
    const passwd* nobody = ::getpwnam("nobody");
    if (!nobody)
        return false;
    // What the child needs is worked out before fork(), these ids included: a user lookup or an
    // allocation there could hang on a lock that another thread held.
    const uid_t uid = nobody->pw_uid;
    const gid_t gid = nobody->pw_gid;
    const QByteArray link = qgetenv("ZELMORA_CLIENT_LINK");
    const auto [host, port] = endpoint();
    socklen_t length = 0;
    const auto address = socketAddress(host, port, &length);
    if (!address)
        return false;
    // Only system calls between fork and _exit: the test process has threads.
    const pid_t child = ::fork();
    if (child < 0)
        return false;
    if (child == 0) {
        // Groups first, user last: after setuid() the process no longer has the right to change
        // its groups. Exit code 10 stands for this step, 11 for the socket.
        if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0)
            ::_exit(10);
        const int fd = ::socket(address->ss_family, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, link.constData(),
                                   socklen_t(link.size())) != 0)
            ::_exit(11);
        // A firewall's refusal (EPERM) is an outcome, not a failure.
        ::sendto(fd, endpointPayload.constData(), size_t(endpointPayload.size()), 0,
                 reinterpret_cast<const sockaddr*>(&*address), length);
        ::_exit(0);
    }
    int status = 0;
    // status is the raw wait status, so exit code 10 is logged as 2560 (10 times 256). Waiting
    // here also puts the child's datagram ahead of the markers.
    if (::waitpid(child, &status, 0) != child || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        qWarning("the unprivileged sender failed (status %d)", status);
        return false;
    }
    return sendMarkersAndWait(engineMark);
}

// The counters add up across rounds, so the third round since reset() needs marker4 and marker6 at
// 3 or more. A lost marker leaves later rounds short until reset().
bool LeakProbe::sendMarkersAndWait(quint32 engineMark) {
    for (const int family : {4, 6})
        sendDatagram(SOCK_DGRAM, 0, lan(family), markerPort, "leak-probe-marker", engineMark);
    ++markersSeen;
    const QDeadlineTimer deadline(10000);
    auto markersArrived = [this] {
        const QMap<QString, qint64> now = counts();
        return now.value("marker4") >= markersSeen && now.value("marker6") >= markersSeen;
    };
    while (!markersArrived()) {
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
    // Matches text such as "counter marker4 { packets 2", also across line breaks, and stores 2
    // under marker4. A listing without matches gives an empty map, which value() reads as zeros.
    static const QRegularExpression counter(R"(counter (\w+) \{\s*packets (\d+))");
    for (auto it = counter.globalMatch(QString::fromLatin1(listing.output)); it.hasNext();) {
        const auto match = it.next();
        result.insert(match.captured(1), match.captured(2).toLongLong());
    }
    return result;
}

// "ownnet_direct_udp4" does not start with "direct_" and stays out, while dns_direct has to be
// added separately. With direct_tcp4=1, dns_direct=2 and ownnet_direct_udp4=3 the result is 3.
qint64 LeakProbe::directLeaks(const QMap<QString, qint64>& counts) {
    // The tunnel network's host and the endpoint are private addresses here: reaching them
    // directly is no leak while the local network is open, so tests judge those counters.
    qint64 leaks = counts.value("dns_direct");
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.key().startsWith("direct_"))
            leaks += it.value();
    return leaks;
}

QString LeakProbe::describe(const QMap<QString, qint64>& counts) {
    QStringList seen;
    for (auto it = counts.begin(); it != counts.end(); ++it)
        if (it.value() > 0)
            seen.append(QString("%1=%2").arg(it.key()).arg(it.value()));
    return seen.isEmpty() ? QString("nothing arrived") : seen.join(' ');
}
