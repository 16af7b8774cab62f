/*
 * Checks when a tunnel gets a kill switch and which nftables rules it consists of. Configuration
 * text goes through the real parser, planFor turns the result into a plan or into nothing when the
 * tunnel does not take all traffic, and rulesetText writes the plan out as rules. The tests
 * compare that text, mostly one chain at a time, because the same rule can be right in one chain
 * and wrong in another.
 */
#include "kill_switch.h"
#include "tunnel_error.h"
#include "wg_quick_config.h"

#include <QTest>

namespace {
const QString key1 = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
const QString key2 = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";

// Parses a configuration with one peer. interfaceLines may be empty or hold several lines joined
// by \n. A refused text ends the whole run through qFatal, since the checks after it would have no
// configuration to work on.
WgQuickConfig configOf(const QString& interfaceLines, const QString& allowedIps) {
    const WgQuickParseResult parsed =
        parseWgQuickConfig("[Interface]\nPrivateKey = " + key1 + "\n" + interfaceLines +
                           "\n[Peer]\nPublicKey = " + key2 +
                           "\nEndpoint = 203.0.113.7:51820\nAllowedIPs = " + allowedIps + "\n");
    if (!parsed.config)
        qFatal("test configuration refused: %s", qPrintable(parsed.error));
    return *parsed.config;
}

// The endpoint given here repeats the one configOf writes. The default mark has the same number as
// the port, so the tests match "meta mark" and "udp dport" rules by their full wording. A mark of
// nullopt stands for an engine without one.
std::optional<KillSwitch::Plan> planOf(const WgQuickConfig& config, bool allowLan,
                                       std::optional<quint32> mark = 51820) {
    return KillSwitch::planFor(config, "zelmora_wg", config.routedPrefixes(),
                               {{QHostAddress("203.0.113.7"), 51820}}, mark, allowLan);
}

// The lines of one chain of the rule text, without the leading tabs.
QStringList chainLines(const QString& text, const QString& chain) {
    // Depends on the layout of the rule text: a chain opens after a single tab and ends at a line
    // with a tab and a brace. An unknown chain gives an empty list.
    const qsizetype start = text.indexOf("\tchain " + chain + " {");
    if (start < 0)
        return {};
    const qsizetype end = text.indexOf("\t}\n", start);
    QStringList lines;
    // mid(1) drops the line that opens the chain. The cut ends with a line break, so the last
    // entry is an empty string and a chain that was found never gives an empty list.
    for (const QString& line : text.mid(start, end - start).split('\n').mid(1))
        lines.append(line.trimmed());
    return lines;
}
} // namespace

class TestKillSwitch : public QObject {
    Q_OBJECT
private slots:
    void findsDefaultRoutes_data();
    void findsDefaultRoutes();
    void splitTunnelsGetNoPlan();
    void rules_data();
    void rules();
    void replacesOnlyItsOwnTableInOneTransaction();
    void dnsIsCheckedBeforeEverythingItCouldLeakThrough();
    void refusesAnInterfaceNameThatWouldNeedQuoting();
};

void TestKillSwitch::findsDefaultRoutes_data() {
    QTest::addColumn<QString>("allowedIps");
    QTest::addColumn<QList<int>>("families");
    QTest::newRow("IPv4 /0") << "0.0.0.0/0" << QList<int>{4};
    QTest::newRow("both /0") << "0.0.0.0/0, ::/0" << QList<int>{4, 6};
    QTest::newRow("IPv6 /0 only") << "::/0, 10.0.0.0/8" << QList<int>{6};
    QTest::newRow("the IPv4 halves") << "0.0.0.0/1, 128.0.0.0/1" << QList<int>{4};
    QTest::newRow("the IPv6 halves") << "::/1, 8000::/1" << QList<int>{6};
    QTest::newRow("one half only") << "0.0.0.0/1" << QList<int>{};
    QTest::newRow("host bits in a /0") << "10.1.2.3/0" << QList<int>{4};
    QTest::newRow("split") << "10.88.0.0/24, fd77::/64" << QList<int>{};
}

void TestKillSwitch::findsDefaultRoutes() {
    QFETCH(QString, allowedIps);
    QFETCH(QList<int>, families);
    QCOMPARE(KillSwitch::defaultRouteFamilies(configOf({}, allowedIps).routedPrefixes()), families);
}

void TestKillSwitch::splitTunnelsGetNoPlan() {
    QVERIFY(!planOf(configOf({}, "10.88.0.0/24"), true));
    // Table = off routes nothing, so nothing is a full tunnel either.
    const WgQuickConfig off = configOf("Table = off", "0.0.0.0/0");
    QVERIFY(!KillSwitch::planFor(off, "zelmora_wg", {}, {}, std::nullopt, true));
}

void TestKillSwitch::rules_data() {
    QTest::addColumn<QString>("interfaceLines");
    QTest::addColumn<QString>("allowedIps");
    QTest::addColumn<bool>("allowLan");
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Private, link-local, multicast and broadcast ranges. The rules test looks for whole lines,
    // so spacing and order must match the generated text exactly.
    const QString lan4 = "ip daddr { 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16, "
                         "224.0.0.0/4, 255.255.255.255 } accept";
    const QString lan6 = "ip6 daddr { fc00::/7, fe80::/10, ff00::/8 } accept";
    const QString address = "Address = 10.77.0.2/32, fd77::2/128";

    // With a policy of drop, whatever the connection itself needs must be let out by name: the
    // engine's encrypted packets by mark and by endpoint, DHCP from port 68 to 67 and from 546 to
    // 547, and IPv6 neighbor discovery. The configuration names no DNS server, so no rule for port
    // 53 may appear.
    QTest::newRow("output: drops by default, tunnel, loopback, engine, endpoint, link")
        << address << "0.0.0.0/0" << true << "output"
        << QStringList{"type filter hook output priority filter; policy drop;",
                       "oifname \"lo\" accept",
                       "meta mark 51820 accept",
                       "ip daddr 203.0.113.7 udp dport 51820 accept",
                       "oifname \"zelmora_wg\" accept",
                       "meta nfproto ipv4 udp sport 68 udp dport 67 accept",
                       "meta nfproto ipv6 udp sport 546 udp dport 547 accept",
                       "icmpv6 type { nd-router-solicit, nd-neighbor-solicit, nd-neighbor-advert, "
                       "mld-listener-report, mld2-listener-report } accept",
                       lan4,
                       lan6}
        << QStringList{"th dport 53"};
    // An IPv4-only tunnel blocks IPv6 too: nothing accepts it but the local link.
    QTest::newRow("output: local network closed")
        << address << "0.0.0.0/0" << false << "output"
        << QStringList{"type filter hook output priority filter; policy drop;",
                       "oifname \"zelmora_wg\" accept"}
        << QStringList{lan4, lan6, "ip6 daddr"};
    QTest::newRow("output: DNS only to the tunnel's servers")
        << address + "\nDNS = 10.66.0.1, fd66::1, vpn.example"
        << "0.0.0.0/0, ::/0" << true << "output"
        << QStringList{"oifname \"zelmora_wg\" ip daddr { 10.66.0.1 } meta l4proto { tcp, udp } "
                       "th dport 53 accept",
                       "oifname \"zelmora_wg\" ip6 daddr { fd66::1 } meta l4proto { tcp, udp } "
                       "th dport 53 accept",
                       "meta l4proto { tcp, udp } th dport 53 drop"}
        << QStringList{"vpn.example"};
    // Forwarded packets come from other machines or containers, so the exceptions for this
    // machine's loopback, engine and endpoint must not appear here. The two halves in AllowedIPs
    // also show that they are enough for a plan.
    QTest::newRow("forward: tunnel, answers from it, local network")
        << address + "\nDNS = 10.66.0.1"
        << "0.0.0.0/1, 128.0.0.0/1" << true << "forward"
        << QStringList{"type filter hook forward priority filter; policy drop;",
                       "iifname \"zelmora_wg\" ct state established,related accept",
                       "meta l4proto { tcp, udp } th dport 53 drop",
                       "oifname \"zelmora_wg\" accept",
                       lan4,
                       lan6}
        << QStringList{"oifname \"lo\" accept", "meta mark", "udp dport 51820"};
    QTest::newRow("forward: local network closed")
        << address << "::/0" << false << "forward" << QStringList{"oifname \"zelmora_wg\" accept"}
        << QStringList{lan4, lan6};
    // This chain accepts by default and drops only packets addressed to the tunnel's own addresses
    // that come in elsewhere. The fib condition spares packets with a local source, so the machine
    // can still reach itself at 10.77.0.2. The /32 and /128 lengths do not show up in the rules.
    QTest::newRow("prerouting: the tunnel's addresses only arrive through it")
        << address << "0.0.0.0/0" << true << "prerouting"
        << QStringList{"type filter hook prerouting priority raw; policy accept;",
                       "iifname != \"zelmora_wg\" ip daddr 10.77.0.2 fib saddr type != local drop",
                       "iifname != \"zelmora_wg\" ip6 daddr fd77::2 fib saddr type != local drop"}
        << QStringList{"policy drop"};
}

void TestKillSwitch::rules() {
    QFETCH(QString, interfaceLines);
    QFETCH(QString, allowedIps);
    QFETCH(bool, allowLan);
    QFETCH(QString, chain);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    const auto plan = planOf(configOf(interfaceLines, allowedIps), allowLan);
    // A missing plan has to stop the test here, because dereferencing an empty optional is
    // undefined.
    QVERIFY(plan);
    const QString text = QString::fromLatin1(KillSwitch::rulesetText(*plan));
    const QStringList lines = chainLines(text, chain);
    QVERIFY2(!lines.isEmpty(), qPrintable(text));
    // Wanted rules must match a whole line, while unwanted text may not occur anywhere in the
    // chain, not even as part of a longer rule.
    for (const QString& line : present)
        QVERIFY2(lines.contains(line), qPrintable(line + "\n---\n" + text));
    for (const QString& fragment : absent)
        QVERIFY2(!lines.join('\n').contains(fragment), qPrintable(fragment + "\n---\n" + text));
}

void TestKillSwitch::replacesOnlyItsOwnTableInOneTransaction() {
    const auto plan = planOf(configOf("Address = 10.77.0.2/32", "0.0.0.0/0"), true, std::nullopt);
    QVERIFY(plan);
    const QString text = QString::fromLatin1(KillSwitch::rulesetText(*plan));
    // The first line creates the table if it is not there yet, so that the delete after it can't
    // fail on a first run. The third builds the table anew. Loaded as one nft input, all of it
    // takes effect at once, with no moment without rules.
    QVERIFY2(
        text.startsWith("table inet zelmora\ndelete table inet zelmora\ntable inet zelmora {\n"),
        qPrintable(text));
    // The lines are not trimmed, so only statements at the top level are looked at. A flush or
    // another table's name there would touch rules that belong to other programs.
    for (const QString& line : text.split('\n'))
        if (line.startsWith("table") || line.startsWith("delete") || line.startsWith("flush"))
            QVERIFY2(line.startsWith("table inet zelmora") || line == "delete table inet zelmora",
                     qPrintable(line));
    // Without a mark the engine's packets are known by their endpoint alone.
    QVERIFY(!text.contains("meta mark"));
    QVERIFY(text.contains("ip daddr 203.0.113.7 udp dport 51820 accept"));
}

void TestKillSwitch::dnsIsCheckedBeforeEverythingItCouldLeakThrough() {
    const auto plan = planOf(configOf("DNS = 10.66.0.1", "0.0.0.0/0"), true);
    QVERIFY(plan);
    const QStringList output =
        chainLines(QString::fromLatin1(KillSwitch::rulesetText(*plan)), "output");
    // Within a chain, the first rule that accepts or drops a packet settles it there, so the
    // position of this drop decides which DNS queries get out.
    const qsizetype dnsDrop = output.indexOf("meta l4proto { tcp, udp } th dport 53 drop");
    // Greater than 0 rules out both -1, for a missing rule, and the first place, where no engine
    // rule could come before it.
    QVERIFY(dnsDrop > 0);
    // The engine's own packets come before it (an endpoint on port 53 still works), the tunnel
    // and the local network after it (no query reaches a resolver on the LAN).
    QVERIFY(output.indexOf("meta mark 51820 accept") < dnsDrop);
    // If this general accept came first, a query to any server would pass through the tunnel and
    // the drop would not be reached.
    QVERIFY(output.indexOf("oifname \"zelmora_wg\" accept") > dnsDrop);
    for (qsizetype i = 0; i < output.size(); ++i)
        if (output[i].startsWith("ip daddr { 10.0.0.0/8"))
            QVERIFY(i > dnsDrop);
}

// The name stands between quotes in the rules, so a quote inside it would end the string early and
// turn the rest into rule text. It is changed after planFor has run, which shows that rulesetText
// checks it itself and throws.
void TestKillSwitch::refusesAnInterfaceNameThatWouldNeedQuoting() {
    auto plan = planOf(configOf({}, "0.0.0.0/0"), true);
    QVERIFY(plan);
    plan->interfaceName = "wg\" accept";
    QVERIFY_THROWS_EXCEPTION(TunnelError, KillSwitch::rulesetText(*plan));
}

QTEST_GUILESS_MAIN(TestKillSwitch)
#include "test_kill_switch.moc"
