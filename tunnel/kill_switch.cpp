#include "kill_switch.h"

#include "local_network.h"
#include "nft_session.h"
#include "tunnel_error.h"
#include "wg_quick_config.h"

#include <QFile>
#include <QLoggingCategory>
#include <QStringList>

Q_LOGGING_CATEGORY(lcKillSwitch, "KillSwitch")

namespace KillSwitch {

namespace {

const QString dnsPorts = QStringLiteral("meta l4proto { tcp, udp } th dport { 53, 853 }");

QString ipKeyword(int family) {
    return family == 6 ? QStringLiteral("ip6") : QStringLiteral("ip");
}

QString prefixSet(const QList<NetValues::IpPrefix>& prefixes, int family) {
    QStringList texts;
    for (const NetValues::IpPrefix& prefix : prefixes)
        if (prefix.family() == family)
            texts.append(prefix.length == prefix.maxLength() ? prefix.address.toString()
                                                             : prefix.toString());
    return texts.isEmpty()
               ? QString()
               : QStringLiteral("{ ") + texts.join(QStringLiteral(", ")) + QStringLiteral(" }");
}

QString ipKeyword(const QHostAddress& address) {
    return ipKeyword(address.protocol() == QAbstractSocket::IPv6Protocol ? 6 : 4);
}

// The interface name goes into the rules between quotes: only the characters of an interface
// name that need no escaping are accepted.
bool isPlainInterfaceName(const QString& name) {
    // Linux interface names hold at most 15 characters plus the terminating zero.
    if (name.isEmpty() || name.size() > 15)
        return false;
    for (const QChar c : name)
        if (!((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
              c == u'_' || c == u'-' || c == u'.'))
            return false;
    return true;
}

QString addressSet(const QList<QHostAddress>& addresses, int family) {
    QStringList texts;
    for (const QHostAddress& address : addresses)
        if ((address.protocol() == QAbstractSocket::IPv6Protocol) == (family == 6))
            texts.append(address.toString());
    return texts.isEmpty()
               ? QString()
               : QStringLiteral("{ ") + texts.join(QStringLiteral(", ")) + QStringLiteral(" }");
}

// The rules that decide where a packet may go, shared by the output and forward chains. DNS is
// settled before anything else lets a packet out, the tunnel's own networks before the local
// network.
QStringList destinationRules(const Plan& plan, const QString& quotedInterface) {
    QStringList rules;
    for (const int family : {4, 6}) {
        const QString servers = addressSet(plan.lanDnsServers, family);
        if (plan.allowLan && !servers.isEmpty())
            rules.append(
                QStringLiteral("%1 daddr %2 %3 accept").arg(ipKeyword(family), servers, dnsPorts));
    }
    if (!plan.dnsServers.isEmpty()) {
        for (const int family : {4, 6}) {
            const QString servers = addressSet(plan.dnsServers, family);
            if (!servers.isEmpty())
                rules.append(QStringLiteral("oifname %1 %2 daddr %3 %4 accept")
                                 .arg(quotedInterface, ipKeyword(family), servers, dnsPorts));
        }
        rules.append(dnsPorts + QStringLiteral(" drop"));
    } else {
        rules.append(QStringLiteral("oifname != %1 %2 drop").arg(quotedInterface, dnsPorts));
    }
    rules.append(QStringLiteral("oifname %1 accept").arg(quotedInterface));
    for (const int family : {4, 6}) {
        const QString networks = prefixSet(plan.tunnelNetworks, family);
        if (!networks.isEmpty())
            rules.append(QStringLiteral("%1 daddr %2 drop").arg(ipKeyword(family), networks));
    }
    return rules;
}

QStringList lanRules(const Plan& plan) {
    if (!plan.allowLan)
        return {};
    return {QStringLiteral("ip daddr %1 accept").arg(prefixSet(LocalNetwork::ranges(4), 4)),
            QStringLiteral("ip6 daddr %1 accept").arg(prefixSet(LocalNetwork::ranges(6), 6))};
}

// Getting and keeping an address on the local link: DHCP to the broadcast address or a server
// in the private ranges, DHCPv6 to its servers' group, neighbour discovery.
QStringList linkRules() {
    QList<NetValues::IpPrefix> dhcpServers;
    for (const NetValues::IpPrefix& range : LocalNetwork::ranges(4))
        if (range.address.toIPv4Address() >> 28 != 0xe) // no multicast
            dhcpServers.append(range);
    return {QStringLiteral("ip daddr %1 udp sport 68 udp dport 67 accept")
                .arg(prefixSet(dhcpServers, 4)),
            QStringLiteral("ip6 daddr ff02::1:2 udp sport 546 udp dport 547 accept"),
            QStringLiteral("icmpv6 type { nd-router-solicit, nd-neighbor-solicit, "
                           "nd-neighbor-advert, mld-listener-report, "
                           "mld2-listener-report } accept")};
}

void appendChain(QString& text, const Chain& chain) {
    text += QStringLiteral("\tchain %1 {\n\t\ttype filter hook %2 priority %3; policy %4;\n")
                .arg(chain.name, chain.hook, chain.priority, chain.policy);
    for (const QString& rule : chain.rules)
        text += QStringLiteral("\t\t") + rule + u'\n';
    text += QStringLiteral("\t}\n");
}

QString tableId() {
    return QString::fromLatin1(tableFamily) + u' ' + QString::fromLatin1(tableName);
}

} // namespace

QList<int> defaultRouteFamilies(const QList<NetValues::IpPrefix>& routedPrefixes) {
    QList<int> families;
    for (const int family : {4, 6}) {
        bool whole = false;
        bool lowHalf = false;
        bool highHalf = false;
        for (const NetValues::IpPrefix& prefix : routedPrefixes) {
            if (prefix.family() != family)
                continue;
            const NetValues::IpPrefix network = prefix.network();
            if (network.length == 0)
                whole = true;
            else if (network.length == 1) {
                const bool high = family == 4 ? (network.address.toIPv4Address() >> 31) != 0
                                              : (network.address.toIPv6Address()[0] & 0x80) != 0;
                (high ? highHalf : lowHalf) = true;
            }
        }
        // One half alone leaves the other half of the address space on its old route, so it does
        // not count as a default route.
        if (whole || (lowHalf && highHalf))
            families.append(family);
    }
    return families;
}

std::optional<Plan> planFor(const WgQuickConfig& config, const QString& interfaceName,
                            const QList<NetValues::IpPrefix>& routedPrefixes,
                            const QList<Endpoint>& endpoints, quint32 engineMark, bool allowLan,
                            const QList<QHostAddress>& lanDnsServers) {
    Plan plan;
    plan.fullFamilies = defaultRouteFamilies(routedPrefixes);
    if (plan.fullFamilies.isEmpty())
        return std::nullopt;
    plan.interfaceName = interfaceName;
    plan.engineMark = engineMark;
    plan.endpoints = endpoints;
    for (const NetValues::IpPrefix& address : config.addresses)
        if (!plan.tunnelAddresses.contains(address.address))
            plan.tunnelAddresses.append(address.address);
    plan.dnsServers = config.dnsServers;
    plan.allowLan = allowLan;
    if (allowLan)
        plan.lanDnsServers = lanDnsServers;
    plan.tunnelNetworks = LocalNetwork::tunnelNetworks(config, plan.lanDnsServers);
    return plan;
}

QList<Chain> chainsFor(const Plan& plan) {
    if (!isPlainInterfaceName(plan.interfaceName))
        throw TunnelError(QStringLiteral("the kill switch cannot name the interface %1")
                              .arg(plan.interfaceName.left(32)));
    const QString quotedInterface = u'"' + plan.interfaceName + u'"';
    const QString mark = QString::number(plan.engineMark);

    // One chain for every arriving packet. What arrives through the tunnel has nothing to answer
    // for here and leaves at the first rule; the rules after it see packets from elsewhere only.
    Chain prerouting{QStringLiteral("prerouting"),
                     QStringLiteral("prerouting"),
                     QStringLiteral("mangle"),
                     QStringLiteral("accept"),
                     {QStringLiteral("iifname %1 accept").arg(quotedInterface)}};
    // Packets for the tunnel's addresses that arrive on another interface were forged outside.
    for (const QHostAddress& address : plan.tunnelAddresses)
        prerouting.rules.append(QStringLiteral("%1 daddr %2 fib saddr type != local drop")
                                    .arg(ipKeyword(address), address.toString()));
    // The server's answers to the engine carry its mark before the routing decision, so strict
    // reverse-path filtering finds them on the way they came. Matched by the endpoint itself,
    // not by conntrack: a table without a connection expression keeps the tunnel's packets out
    // of connection tracking altogether.
    for (const Endpoint& endpoint : plan.endpoints)
        prerouting.rules.append(QStringLiteral("%1 saddr %2 udp sport %3 meta mark set %4")
                                    .arg(ipKeyword(endpoint.address), endpoint.address.toString(),
                                         QString::number(endpoint.port), mark));

    // The engine's packets, one for every packet in the tunnel, meet the first rule.
    Chain output{
        QStringLiteral("output"),
        QStringLiteral("output"),
        QStringLiteral("filter"),
        QStringLiteral("drop"),
        {QStringLiteral("meta mark %1 accept").arg(mark), QStringLiteral("oifname \"lo\" accept")}};
    output.rules += destinationRules(plan, quotedInterface);
    output.rules += linkRules();
    output.rules += lanRules(plan);

    // What the host routes for others leaves through the tunnel or the local network only;
    // answers from the tunnel find their way back. A host that forwards nothing needs no
    // connection tracking for it.
    Chain forward{QStringLiteral("forward"),
                  QStringLiteral("forward"),
                  QStringLiteral("filter"),
                  QStringLiteral("drop"),
                  {}};
    if (plan.forwarding)
        forward.rules.append(
            QStringLiteral("iifname %1 ct state established,related accept").arg(quotedInterface));
    forward.rules += destinationRules(plan, quotedInterface);
    forward.rules += lanRules(plan);
    return {prerouting, output, forward};
}

QByteArray rulesetText(const Plan& plan) {
    const QList<Chain> chains = chainsFor(plan);
    // Declaring the table first makes the deletion succeed when it did not exist yet; the three
    // statements are one transaction, so the old rules stay until the new ones are in.
    QString text = QStringLiteral("table %1\ndelete table %1\ntable %1 {\n").arg(tableId());
    for (const Chain& chain : chains)
        appendChain(text, chain);
    text += QStringLiteral("}\n");
    return text.toLatin1();
}

Application::Application(const Plan& plan)
    : _interfaceName(plan.interfaceName), _allowLan(plan.allowLan) {
    const NftSession::Result result = NftSession::run(rulesetText(plan));
    if (!result.ok)
        throw TunnelError(QStringLiteral("could not block traffic outside the tunnel (nft: %1)")
                              .arg(result.error));
}

void Application::wait() {
    qCInfo(lcKillSwitch).noquote() << "🛡️ traffic outside" << _interfaceName << "is blocked"
                                   << (_allowLan ? "(local network open)" : "");
}

void apply(const Plan& plan) {
    Application(plan).wait();
}

void lift() {
    const NftSession::Result result =
        NftSession::run(QStringLiteral("table %1\ndelete table %1\n").arg(tableId()).toLatin1());
    if (!result.ok)
        qCWarning(lcKillSwitch).noquote()
            << "⚠️ could not remove the kill switch:" << result.error;
    else
        qCInfo(lcKillSwitch) << "🔓 traffic outside the tunnel is open again";
}

bool isInPlace() {
    return NftSession::run(QStringLiteral("list table %1\n").arg(tableId()).toLatin1()).ok;
}

bool hostForwards() {
    for (const char* path :
         {"/proc/sys/net/ipv4/ip_forward", "/proc/sys/net/ipv6/conf/all/forwarding"}) {
        QFile file(QString::fromLatin1(path));
        // Unreadable counts as forwarding: the answers of forwarded connections then still pass.
        if (!file.open(QIODevice::ReadOnly) || file.read(8).trimmed() != "0")
            return true;
    }
    return false;
}

} // namespace KillSwitch
