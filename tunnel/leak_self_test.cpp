/*
 * Tries up to four small sends that the protection should stop, and turns the immediate result of
 * each into a JSON verdict. run() looks up the physical route first, because the UDP, ICMP and DNS
 * probes depend on it, and then collects the probes in the order UDP, ICMP, DNS, IPv6. Each sender
 * opens its own socket, has prepare() set it up before anything goes out, and passes the result of
 * sendto with errno to finish(), which takes the verdict from outcomeOf(). A probe that cannot be
 * tried still gets an entry through skipped(), so with facts given the list has four entries.
 * Nothing is kept between runs.
 */
#include "leak_self_test.h"

#include "command_runner.h"
#include "dns_check.h"
#include "dns_setup.h"
#include "local_network.h"
#include "route_lookup.h"
#include "traffic_path_checks.h"
#include "tunnel_wire.h"

#include <QJsonArray>
#include <QLoggingCategory>

#include <cerrno>
#include <cstring>
#include <netinet/in.h>
#include <netinet/ip_icmp.h>
#include <sys/socket.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcLeakSelfTest, "LeakSelfTest")

namespace LeakSelfTest {

namespace {

namespace Field = TunnelWire::Field;
namespace Outcome = TunnelWire::Outcome;

constexpr int hopLimit = 2;
constexpr quint16 discardPort = 9;
const QByteArray payload("zelmora leak self-test\n");

// Owns the descriptor, so that every early return of a sender closes it; -1 means none. Do not
// copy it, as both copies would close the same number.
struct Socket {
    int fd = -1;
    ~Socket() {
        if (fd >= 0)
            ::close(fd);
    }
};

// The storage has room for either family; length says how much of it sendto is to read.
struct Target {
    sockaddr_storage address{};
    socklen_t length = 0;
};

// Anything that is not IPv6 is written as IPv4. Port and IPv4 address come in host order and have
// to be swapped, while the 16 bytes Qt gives for IPv6 are already in network order.
Target targetOf(const QHostAddress& address, quint16 port) {
    Target target;
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto* v6 = reinterpret_cast<sockaddr_in6*>(&target.address);
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&v6->sin6_addr, bytes.c, 16);
        target.length = sizeof(sockaddr_in6);
    } else {
        auto* v4 = reinterpret_cast<sockaddr_in*>(&target.address);
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        v4->sin_addr.s_addr = htonl(address.toIPv4Address());
        target.length = sizeof(sockaddr_in);
    }
    return target;
}

bool isIpv6(const QHostAddress& address) {
    return address.protocol() == QAbstractSocket::IPv6Protocol;
}

// Hop limit, and the physical interface when given: the route the kill switch is there for.
QString prepare(int fd, bool ipv6, const QString& device) {
    const int hops = hopLimit;
    const int set = ipv6 ? ::setsockopt(fd, IPPROTO_IPV6, IPV6_UNICAST_HOPS, &hops, sizeof(hops))
                         : ::setsockopt(fd, IPPROTO_IP, IP_TTL, &hops, sizeof(hops));
    // A failure here must end the probe: sent with the system's default limit, it could travel
    // beyond the local segment.
    if (set != 0)
        return QStringLiteral("could not limit the hops: %1")
            .arg(QString::fromLocal8Bit(strerror(errno)));
    // Bound to a device, the socket does not use a route through another interface, so the
    // tunnel's routes cannot draw the probe in. An empty name leaves the choice to the ordinary
    // routing, as the IPv6 probe wants.
    if (!device.isEmpty()) {
        const QByteArray name = device.toLatin1();
        if (::setsockopt(fd, SOL_SOCKET, SO_BINDTODEVICE, name.constData(),
                         socklen_t(name.size())) != 0)
            return QStringLiteral("could not send on %1: %2")
                .arg(device, QString::fromLocal8Bit(strerror(errno)));
    }
    return {};
}

// The Internet checksum: big-endian 16-bit words added up, carries folded back in, the result
// inverted. The bytes 01 02 03 give 0x0102 + 0x0300 = 0x0402, hence 0xfbfd.
quint16 checksum(const QByteArray& data) {
    quint32 sum = 0;
    for (qsizetype i = 0; i + 1 < data.size(); i += 2)
        sum += (quint8(data[i]) << 8) | quint8(data[i + 1]);
    // An odd last byte counts as the high half of a word. The echo packet needs this: 8 bytes of
    // header and 23 of payload make 31.
    if (data.size() % 2)
        sum += quint8(data.back()) << 8;
    // Repeated because a fold can carry again: 0x1ffff becomes 0x10000, and only then 0x0001.
    while (sum >> 16)
        sum = (sum & 0xffff) + (sum >> 16);
    return quint16(~sum);
}

// Builds the 8-byte ICMP header with the payload behind it. The type differs by family, 128 being
// the ICMPv6 echo request.
QByteArray echoRequest(bool ipv6) {
    QByteArray packet(8, '\0');
    packet[0] = char(ipv6 ? 128 : ICMP_ECHO);
    packet[4] = 0x5a; // identifier, sequence 1
    packet[5] = 0x4c;
    packet[7] = 1;
    packet += payload;
    if (!ipv6) { // the kernel sums ICMPv6 itself
        // Computed last, over the whole packet and while bytes 2 and 3 are still zero; any later
        // change to the packet would make the sum wrong.
        const quint16 sum = checksum(packet);
        packet[2] = char(sum >> 8);
        packet[3] = char(sum & 0xff);
    }
    return packet;
}

// A query for a name that exists nowhere: nothing of the user's is in it.
QByteArray dnsQuery() {
    QByteArray query = QByteArray::fromHex("5a4c01000001000000000000");
    for (const char* label : {"zelmora-self-test", "invalid"}) {
        // DNS writes a name as labels, each behind a byte with its length, here 17 and 7. The zero
        // byte that ends the name is the first one of the tail appended after the loop.
        query += char(std::strlen(label));
        query += label;
    }
    query += QByteArray::fromHex("0000010001");
    return query;
}

// Words the verdict for the report. The error matters only when the send failed: -1 with EPERM
// reads as refused by the firewall, -1 with ENETUNREACH as no route, and -1 with EAGAIN as could
// not be sent, which counts as skipped.
Probe finish(QLatin1StringView name, const QHostAddress& target, qint64 sent, int error,
             const QString& what) {
    Probe probe{name, outcomeOf(sent, error), target, {}};
    if (probe.outcome == Outcome::sent)
        probe.reason = what + QStringLiteral(" got out");
    else if (probe.outcome == Outcome::blocked)
        probe.reason = what + (error == EPERM ? QStringLiteral(" was refused by the firewall")
                                              : QStringLiteral(" found no route"));
    else
        probe.reason =
            what + QStringLiteral(" could not be sent: ") + QString::fromLocal8Bit(strerror(error));
    return probe;
}

Probe skipped(QLatin1StringView name, const QHostAddress& target, const QString& reason) {
    return {name, Outcome::skipped, target, reason};
}

// Sends one datagram and waits for nothing. Trouble before the send, with the socket or its
// options, yields a skipped probe, since it says nothing about the protection.
Probe sendDatagram(QLatin1StringView name, const QHostAddress& target, quint16 port,
                   const QByteArray& data, const QString& device, const QString& what) {
    const bool ipv6 = isIpv6(target);
    // No mark is set on this socket, and none should be: the engine's packets are told apart by
    // theirs, and a marked probe would test the engine's way out instead of that of ordinary
    // programs.
    Socket socket{
        ::socket(ipv6 ? AF_INET6 : AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0)};
    if (socket.fd < 0)
        return skipped(name, target, QString::fromLocal8Bit(strerror(errno)));
    if (const QString problem = prepare(socket.fd, ipv6, device); !problem.isEmpty())
        return skipped(name, target, problem);
    const Target to = targetOf(target, port);
    const qint64 sent = ::sendto(socket.fd, data.constData(), size_t(data.size()), MSG_NOSIGNAL,
                                 reinterpret_cast<const sockaddr*>(&to.address), to.length);
    // errno is read straight after sendto; a system call put in between could replace the error
    // that decides the verdict.
    return finish(name, target, sent, errno, what);
}

Probe sendEcho(const QHostAddress& target, const QString& device) {
    const bool ipv6 = isIpv6(target);
    const int family = ipv6 ? AF_INET6 : AF_INET;
    const int protocol = ipv6 ? int(IPPROTO_ICMPV6) : int(IPPROTO_ICMP);
    // A ping socket needs no privilege where the system's ping group allows it; a raw socket
    // where it does not.
    Socket socket{::socket(family, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol)};
    // If this fails too, the reason reported below is the raw socket's error, not that of the ping
    // socket.
    if (socket.fd < 0)
        socket.fd = ::socket(family, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, protocol);
    const auto name = TunnelWire::Probe::icmp;
    if (socket.fd < 0)
        return skipped(name, target,
                       QStringLiteral("no ICMP socket: ") +
                           QString::fromLocal8Bit(strerror(errno)));
    if (const QString problem = prepare(socket.fd, ipv6, device); !problem.isEmpty())
        return skipped(name, target, problem);
    const QByteArray packet = echoRequest(ipv6);
    // ICMP has no ports, so the port field stays zero.
    const Target to = targetOf(target, 0);
    const qint64 sent = ::sendto(socket.fd, packet.constData(), size_t(packet.size()), MSG_NOSIGNAL,
                                 reinterpret_cast<const sockaddr*>(&to.address), to.length);
    return finish(name, target, sent, errno, QStringLiteral("an ICMP echo to the server"));
}

// The resolver the local network offers: the one the system asked before the tunnel, else what
// systemd-resolved knows of the physical interface, else its gateway, which answers DNS on most
// home networks.
QHostAddress lanResolver(const ProtectionFacts& facts, const RouteLookup::Decision& physical) {
    QList<QHostAddress> candidates = facts.resolversBefore;
    // The tool is asked only when nothing was remembered from before the tunnel and a physical
    // interface is known. If it is absent or fails, the list stays empty and the gateway is used.
    if (candidates.isEmpty() && !physical.device.isEmpty() &&
        !CommandRunner::locate(DnsSetup::resolved).isEmpty()) {
        const CommandResult listed =
            CommandRunner::run(DnsSetup::resolved, {QStringLiteral("dns"), physical.device});
        if (listed.ok())
            candidates = DnsCheck::resolvedServers(listed.standardOutput);
    }
    // The user's own servers on an open local network are theirs to ask there.
    const QList<QHostAddress> chosen = facts.killSwitch && facts.killSwitch->allowLan
                                           ? facts.killSwitch->lanDnsServers
                                           : QList<QHostAddress>{};
    // Loopback is passed over because a query to a local stub never leaves the machine, and the
    // tunnel's servers because they are not the local network's. If no candidate remains, the
    // gateway is the answer here as well.
    for (const QHostAddress& candidate : std::as_const(candidates))
        if (!candidate.isLoopback() && !facts.tunnelDnsServers.contains(candidate) &&
            !chosen.contains(candidate))
            return candidate;
    return physical.gateway;
}

} // namespace

QLatin1StringView outcomeOf(qint64 sendResult, int error) {
    // The result comes first: a successful send does not reset errno, so an old EPERM may still be
    // in it.
    if (sendResult >= 0)
        return Outcome::sent;
    // EPERM: a firewall dropped it in the output path; no route: it never left either.
    if (error == EPERM || error == ENETUNREACH || error == EHOSTUNREACH)
        return Outcome::blocked;
    // Other errors, such as a full send buffer, prove neither a leak nor a block.
    return Outcome::skipped;
}

QJsonObject Probe::toJson() const {
    QJsonObject object{
        {Field::probe, QString(name)}, {Field::outcome, QString(outcome)}, {Field::reason, reason}};
    if (!target.isNull())
        object.insert(Field::target, target.toString());
    return object;
}

// Without facts there is no protection to test, so the state is none, the probe list is empty and
// nothing is sent.
QJsonObject run(const std::optional<ProtectionFacts>& facts) {
    if (!facts)
        return {{Field::state, QString(TunnelWire::Protection::none)},
                {Field::probes, QJsonArray()}};
    QList<Probe> probes;
    // Only the first endpoint is probed, even when there are several.
    const std::optional<KillSwitch::Endpoint> server =
        facts->endpoints.isEmpty() ? std::nullopt : std::optional(facts->endpoints.first());
    RouteLookup::Decision physical;
    if (server) {
        // The way the engine's own packets take to the server: the physical interface.
        physical = RouteLookup::get(server->address, facts->engineMark);
        // If even the marked look-up leads into the tunnel, no physical way is known. Kept, it
        // would bind the probes to the tunnel's own interface, where a successful send is no leak.
        if (physical.device == facts->interfaceName)
            physical = {};
    }
    // An open local network takes in a server whose address lies there, by the user's choice.
    const bool serverOnOpenLan = server && facts->killSwitch && facts->killSwitch->allowLan &&
                                 LocalNetwork::contains(server->address);
    // Tested before the route, because here a send would be let through on purpose and would read
    // as a leak.
    if (serverOnOpenLan) {
        const QString reason = QStringLiteral("the server's address is in the local network, "
                                              "which is open");
        probes.append(skipped(TunnelWire::Probe::udp, server->address, reason));
        probes.append(skipped(TunnelWire::Probe::icmp, server->address, reason));
    } else if (!server || !physical.routed) {
        const QString reason = server ? QStringLiteral("no route to the server outside the tunnel")
                                      : QStringLiteral("no server address is known");
        const QHostAddress target = server ? server->address : QHostAddress();
        probes.append(skipped(TunnelWire::Probe::udp, target, reason));
        probes.append(skipped(TunnelWire::Probe::icmp, target, reason));
    } else {
        // Any port but WireGuard's: that one is open to the server on purpose.
        const quint16 port = server->port == discardPort ? discardPort + 1 : discardPort;
        probes.append(sendDatagram(TunnelWire::Probe::udp, server->address, port, payload,
                                   physical.device,
                                   QStringLiteral("UDP to the server on ") + physical.device));
        probes.append(sendEcho(server->address, physical.device));
    }

    const QHostAddress resolver = lanResolver(*facts, physical);
    if (resolver.isNull())
        probes.append(skipped(TunnelWire::Probe::dns, {},
                              QStringLiteral("no resolver of the local network is known")));
    else
        probes.append(sendDatagram(TunnelWire::Probe::dns, resolver, 53, dnsQuery(),
                                   physical.device,
                                   QStringLiteral("a DNS query to the local resolver")));

    const QHostAddress outside = TrafficPathChecks::somewhereOutside(6);
    // Such a send would succeed by going into the tunnel and look like a leak. With the tunnel
    // down the probe is made whatever families it routes, as nothing should then get out.
    if (facts->tunnelUp && facts->routesFamily(6))
        probes.append(
            skipped(TunnelWire::Probe::ipv6, outside, QStringLiteral("the tunnel carries IPv6")));
    else
        probes.append(sendDatagram(TunnelWire::Probe::ipv6, outside, discardPort, payload, {},
                                   QStringLiteral("IPv6 outside the tunnel")));

    QJsonArray list;
    for (const Probe& probe : std::as_const(probes)) {
        // Only a probe that got out is logged as a warning; blocked and skipped ones appear in the
        // returned list alone.
        if (probe.outcome == Outcome::sent)
            qCWarning(lcLeakSelfTest).noquote() << "⚠️" << probe.reason;
        list.append(probe.toJson());
    }
    // The state tells whether the tunnel is up, not how the probes went: a leak shows only in the
    // outcome of its entry.
    return {{Field::state, QString(facts->tunnelUp ? TunnelWire::Protection::tunnel
                                                   : TunnelWire::Protection::blocked)},
            {Field::probes, list}};
}

} // namespace LeakSelfTest
