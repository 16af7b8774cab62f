/*
 * Turns a tunnel configuration into an nftables rule set that drops traffic outside the tunnel,
 * and loads, removes or looks up that table through the nft program. planFor decides whether the
 * routes call for blocking at all and collects what the rules need; rulesetText renders that plan
 * as text; Application feeds the text to nft and reports the outcome in wait. The table in the
 * kernel is the only lasting state, so lift and isInPlace need no plan and also work on a table
 * loaded by an earlier process.
 */
#include "kill_switch.h"

#include "command_runner.h"
#include "tunnel_error.h"
#include "wg_quick_config.h"

#include <QLoggingCategory>
#include <QProcess>
#include <QStringList>

Q_LOGGING_CATEGORY(lcKillSwitch, "KillSwitch")

namespace KillSwitch {

namespace {

const QString nft = QStringLiteral("nft");
// Starting and finishing have separate limits, so apply can block for about 20 seconds in the
// worst case: 10 to start and 10 to finish.
constexpr int startTimeoutMs = 10000;
constexpr int finishTimeoutMs = 10000;

// Everything that counts as the local network: private IPv4 ranges, link-local, multicast and
// broadcast; IPv6 unique local, link-local and multicast.
const QString lan4 = QStringLiteral(
    "10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16, 224.0.0.0/4, 255.255.255.255");
const QString lan6 = QStringLiteral("fc00::/7, fe80::/10, ff00::/8");

QString ipKeyword(const QHostAddress& address) {
    return address.protocol() == QAbstractSocket::IPv6Protocol ? QStringLiteral("ip6")
                                                               : QStringLiteral("ip");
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

// The rules that decide where a packet may go, shared by the output and forward chains.
QStringList destinationRules(const Plan& plan, const QString& quotedInterface) {
    QStringList rules;
    // The order matters, because the first accept or drop that matches ends the chain: the accepts
    // for the named servers come first, then the drop for all other port 53 traffic, then the
    // general accept for the tunnel. With the drop last, queries to other servers could still
    // leave through the tunnel.
    if (!plan.dnsServers.isEmpty()) {
        for (const int family : {4, 6}) {
            const QString servers = addressSet(plan.dnsServers, family);
            if (!servers.isEmpty())
                rules.append(QStringLiteral("oifname %1 %2 daddr %3 meta l4proto { tcp, udp } "
                                            "th dport 53 accept")
                                 .arg(quotedInterface,
                                      family == 6 ? QStringLiteral("ip6") : QStringLiteral("ip"),
                                      servers));
        }
        rules.append(QStringLiteral("meta l4proto { tcp, udp } th dport 53 drop"));
    }
    rules.append(QStringLiteral("oifname %1 accept").arg(quotedInterface));
    return rules;
}

QStringList lanRules(const Plan& plan) {
    if (!plan.allowLan)
        return {};
    return {QStringLiteral("ip daddr { %1 } accept").arg(lan4),
            QStringLiteral("ip6 daddr { %1 } accept").arg(lan6)};
}

// Rules are written in the order given, and the chain's policy applies to packets that no rule
// decides.
void appendChain(QString& text, const QString& name, const QString& hook, const QString& priority,
                 const QString& policy, const QStringList& rules) {
    text += QStringLiteral("\tchain %1 {\n\t\ttype filter hook %2 priority %3; policy %4;\n")
                .arg(name, hook, priority, policy);
    for (const QString& rule : rules)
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

// The check for full families comes first, so a split tunnel yields no plan and the caller has
// nothing to apply. A default route in one family is enough for a plan.
std::optional<Plan> planFor(const WgQuickConfig& config, const QString& interfaceName,
                            const QList<NetValues::IpPrefix>& routedPrefixes,
                            const QList<Endpoint>& endpoints, std::optional<quint32> engineMark,
                            bool allowLan) {
    Plan plan;
    plan.fullFamilies = defaultRouteFamilies(routedPrefixes);
    if (plan.fullFamilies.isEmpty())
        return std::nullopt;
    plan.interfaceName = interfaceName;
    plan.engineMark = engineMark;
    plan.endpoints = endpoints;
    // Only the address is kept, without its prefix length, so the same address listed with two
    // lengths gives a single rule.
    for (const NetValues::IpPrefix& address : config.addresses)
        if (!plan.tunnelAddresses.contains(address.address))
            plan.tunnelAddresses.append(address.address);
    plan.dnsServers = config.dnsServers;
    plan.allowLan = allowLan;
    return plan;
}

QByteArray rulesetText(const Plan& plan) {
    // Has to run before the name is quoted: a quote or line break in it would end the string and
    // change the rules around it. The message shows at most 32 characters of a refused name.
    if (!isPlainInterfaceName(plan.interfaceName))
        throw TunnelError(QStringLiteral("the kill switch cannot name the interface %1")
                              .arg(plan.interfaceName.left(32)));
    const QString quotedInterface = u'"' + plan.interfaceName + u'"';

    // Declaring the table first makes the deletion succeed when it did not exist yet; the three
    // statements are one transaction, so the old rules stay until the new ones are in.
    QString text = QStringLiteral("table %1\ndelete table %1\ntable %1 {\n").arg(tableId());

    // Packets for the tunnel's addresses that arrive on another interface were forged outside.
    QStringList antiSpoofing;
    // The source test spares the machine's own packets: traffic to its own tunnel address arrives
    // on "lo", which is not the tunnel interface, but has a local source.
    for (const QHostAddress& address : plan.tunnelAddresses)
        antiSpoofing.append(QStringLiteral("iifname != %1 %2 daddr %3 fib saddr type != local drop")
                                .arg(quotedInterface, ipKeyword(address), address.toString()));
    appendChain(text, QStringLiteral("prerouting"), QStringLiteral("prerouting"),
                QStringLiteral("raw"), QStringLiteral("accept"), antiSpoofing);

    // Under the drop policy, loopback needs its own accept. It also comes ahead of the port 53
    // drop, so programs can still query a resolver that listens on this machine.
    QStringList output{QStringLiteral("oifname \"lo\" accept")};
    if (plan.engineMark)
        output.append(QStringLiteral("meta mark %1 accept").arg(*plan.engineMark));
    // These accepts precede the DNS rules, so a peer that listens on UDP port 53 stays reachable.
    for (const Endpoint& endpoint : plan.endpoints)
        output.append(QStringLiteral("%1 daddr %2 udp dport %3 accept")
                          .arg(ipKeyword(endpoint.address), endpoint.address.toString())
                          .arg(endpoint.port));
    output += destinationRules(plan, quotedInterface);
    // Getting and keeping an address on the local link: DHCP and neighbour discovery.
    output.append(QStringLiteral("meta nfproto ipv4 udp sport 68 udp dport 67 accept"));
    // These accepts do not depend on allowLan, so the link keeps its address with the local
    // network closed; losing it would take the tunnel's own transport down too.
    output.append(QStringLiteral("meta nfproto ipv6 udp sport 546 udp dport 547 accept"));
    output.append(QStringLiteral("icmpv6 type { nd-router-solicit, nd-neighbor-solicit, "
                                 "nd-neighbor-advert, mld-listener-report, "
                                 "mld2-listener-report } accept"));
    // Added after the DNS rules on purpose: when the plan names servers, a resolver in the local
    // network stays blocked on port 53 even with allowLan set.
    output += lanRules(plan);
    appendChain(text, QStringLiteral("output"), QStringLiteral("output"), QStringLiteral("filter"),
                QStringLiteral("drop"), output);

    // What the host routes for others leaves through the tunnel or the local network only;
    // answers from the tunnel find their way back.
    QStringList forward{
        QStringLiteral("iifname %1 ct state established,related accept").arg(quotedInterface)};
    // The engine mark and the endpoint accepts are absent here, because the engine's packets
    // originate on this machine and pass the output chain, not this one.
    forward += destinationRules(plan, quotedInterface);
    forward += lanRules(plan);
    appendChain(text, QStringLiteral("forward"), QStringLiteral("forward"),
                QStringLiteral("filter"), QStringLiteral("drop"), forward);

    text += QStringLiteral("}\n");
    return text.toLatin1();
}

Application::Application(const Plan& plan)
    : _interfaceName(plan.interfaceName), _allowLan(plan.allowLan) {
    // Rendering comes first, so a refused interface name throws before any process exists.
    const QByteArray rules = rulesetText(plan);
    const QString program = CommandRunner::locate(nft);
    if (program.isEmpty())
        throw TunnelError(QStringLiteral("cannot block traffic outside the tunnel: nft (Debian's "
                                         "nftables) is not installed"),
                          TunnelFailure::Engine);
    _process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Keeps nft's messages in one language, since wait quotes them in its error.
    environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C"));
    _process->setProcessEnvironment(environment);
    _process->start(program, {QStringLiteral("-f"), QStringLiteral("-")});
    if (!_process->waitForStarted(startTimeoutMs)) {
        _process.reset();
        throw TunnelError(QStringLiteral("could not block traffic outside the tunnel (nft could "
                                         "not be started)"));
    }
    // The write is only buffered, and closing the channel gives nft the end of input it waits for
    // with "-f -". Until wait has returned, the rules must not be taken as loaded.
    _process->write(rules);
    _process->closeWriteChannel();
}

// Reached with a live process when wait was never called, for instance when another step threw.
// The result is ignored, and nft may still have loaded the table, so undoing it takes a call to
// lift.
Application::~Application() {
    if (_process && _process->state() != QProcess::NotRunning)
        _process->waitForFinished(finishTimeoutMs);
}

void Application::wait() {
    // wait drops the process on its way out, so a second call returns here without repeating the
    // error of the first.
    if (!_process)
        return;
    const bool finished = _process->waitForFinished(finishTimeoutMs);
    const bool ok =
        finished && _process->exitStatus() == QProcess::NormalExit && _process->exitCode() == 0;
    // Must be read before the reset below destroys the process and its buffered output.
    const QString detail = QString::fromUtf8(_process->readAllStandardError()).trimmed().left(300);
    if (!finished)
        _process->kill();
    _process.reset();
    if (!ok)
        throw TunnelError(QStringLiteral("could not block traffic outside the tunnel (nft: %1)")
                              .arg(finished ? detail : QStringLiteral("did not finish in time")));
    qCInfo(lcKillSwitch).noquote() << "🛡️ traffic outside" << _interfaceName << "is blocked"
                                   << (_allowLan ? "(local network open)" : "");
}

void apply(const Plan& plan) {
    Application(plan).wait();
}

void lift() {
    if (CommandRunner::locate(nft).isEmpty())
        return;
    // Declaring the table before deleting it lets the command succeed when no table exists, so
    // lift can be called at any time.
    const CommandResult result =
        CommandRunner::run(nft, {QStringLiteral("-f"), QStringLiteral("-")},
                           QStringLiteral("table %1\ndelete table %1\n").arg(tableId()).toLatin1());
    if (!result.ok())
        qCWarning(lcKillSwitch).noquote()
            << "⚠️ could not remove the kill switch:" << result.describe(nft);
    else
        qCInfo(lcKillSwitch) << "🔓 traffic outside the tunnel is open again";
}

// Only the presence of the table is tested, not whether its rules match a plan. A missing nft or a
// failed command also gives false.
bool isInPlace() {
    return !CommandRunner::locate(nft).isEmpty() &&
           CommandRunner::run(nft,
                              {QStringLiteral("list"), QStringLiteral("table"),
                               QString::fromLatin1(tableFamily), QString::fromLatin1(tableName)})
               .ok();
}

} // namespace KillSwitch
