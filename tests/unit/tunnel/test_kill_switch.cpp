/*
 * Checks the nftables rules a full tunnel puts in place to keep traffic from leaving around it.
 * Configuration text is parsed, turned into a KillSwitch::Plan and rendered as rule text, and most
 * tests then pick one chain out of that text and look at its lines. Both the presence and the
 * order of lines matter, because the first rule that accepts or drops a packet settles its fate in
 * that chain. Nothing is loaded into the kernel; only the generated text and the plan are
 * examined.
 */
#include "kill_switch.h"
#include "local_network.h"
#include "tunnel_error.h"
#include "tunnel_setup.h"
#include "wg_quick_config.h"

#include <QRegularExpression>
#include <QTest>

namespace {
const QString key1 = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
const QString key2 = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";

// Places the given lines in the [Interface] section, ahead of [Peer], so a test can add Address,
// DNS or Table settings there. A refused text aborts the whole run, because this helper has no way
// to report a failed test and the result is dereferenced right after.
WgQuickConfig configOf(const QString& interfaceLines, const QString& allowedIps) {
    const WgQuickParseResult parsed =
        parseWgQuickConfig("[Interface]\nPrivateKey = " + key1 + "\n" + interfaceLines +
                           "\n[Peer]\nPublicKey = " + key2 +
                           "\nEndpoint = 203.0.113.7:51820\nAllowedIPs = " + allowedIps + "\n");
    if (!parsed.config)
        qFatal("test configuration refused: %s", qPrintable(parsed.error));
    return *parsed.config;
}

std::optional<KillSwitch::Plan> planOf(const WgQuickConfig& config, bool allowLan,
                                       const QList<QHostAddress>& lanDnsServers = {}) {
    // The endpoint repeats the one configOf writes. The 51820 beside the address is the server's
    // port, the one after the list is the engine's packet mark; the expected rules contain both.
    // The result is empty when the configuration is no full tunnel.
    return KillSwitch::planFor(config, "zelmora_wg", config.routedPrefixes(),
                               {{QHostAddress("203.0.113.7"), 51820}}, 51820, allowLan,
                               lanDnsServers);
}

// The lines of one chain of the rule text, without the leading tabs.
QStringList chainLines(const QString& text, const QString& chain) {
    // The search includes the leading tab and the opening brace, so a chain name is matched whole
    // and not as the start of a longer one.
    const qsizetype start = text.indexOf("\tchain " + chain + " {");
    if (start < 0)
        return {};
    // Rules are indented by two tabs and the closing brace by one. The braces of address sets
    // stand after a space, so they do not end the chain early.
    const qsizetype end = text.indexOf("\t}\n", start);
    QStringList lines;
    // Skipping the header line leaves the hook and policy line at index 0 and the first rule at
    // index 1, which other tests rely on. The cut ends behind a line break, so the list closes
    // with one empty entry.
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
    void theTunnelsOwnPacketsMeetOneRule();
    void connectionTrackingOnlyForForwarding();
    void replacesOnlyItsOwnTableInOneTransaction();
    void dnsIsCheckedBeforeEverythingItCouldLeakThrough_data();
    void dnsIsCheckedBeforeEverythingItCouldLeakThrough();
    void theUsersDnsServerOnTheLanIsExemptAlone();
    void refusesAnInterfaceNameThatWouldNeedQuoting();
};

void TestKillSwitch::findsDefaultRoutes_data() {
    QTest::addColumn<QString>("allowedIps");
    // Holds 4 and 6 in ascending order; the lists are compared element by element, so the order is
    // part of what is expected.
    QTest::addColumn<QList<int>>("families");
    QTest::newRow("IPv4 /0") << "0.0.0.0/0" << QList<int>{4};
    QTest::newRow("both /0") << "0.0.0.0/0, ::/0" << QList<int>{4, 6};
    QTest::newRow("IPv6 /0 only") << "::/0, 10.0.0.0/8" << QList<int>{6};
    // The two /1 prefixes cover 0 to 127 and 128 to 255 in the first byte, together every IPv4
    // address, so they count as a default route just like a /0.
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
    // AllowedIPs still names the default route, but the list of routed prefixes handed over is
    // empty, and that list has to decide.
    QVERIFY(!KillSwitch::planFor(off, "zelmora_wg", {}, {}, 51820, true));
}

// Each row names one chain and what it must and must not hold. Entries in "present" have to equal
// a complete line without its indentation, so they must match the generated text to the letter.
// Entries in "absent" are fragments searched for anywhere in the chain, so a short piece such as
// an address is enough to rule out every line that mentions it.
void TestKillSwitch::rules_data() {
    QTest::addColumn<QString>("interfaceLines");
    QTest::addColumn<QString>("allowedIps");
    QTest::addColumn<bool>("allowLan");
    QTest::addColumn<QString>("chain");
    QTest::addColumn<QStringList>("present");
    QTest::addColumn<QStringList>("absent");

    // Besides the private and link-local ranges this admits multicast and broadcast, which devices
    // on a local network use to find each other.
    const QString lan4 = "ip daddr { 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16, "
                         "224.0.0.0/4, 255.255.255.255 } accept";
    const QString lan6 = "ip6 daddr { fc00::/7, fe80::/10, ff00::/8 } accept";
    const QString address = "Address = 10.77.0.2/32, fd77::2/128";
    // Port 53 is plain DNS and 853 is DNS over TLS; "th dport" reads the port of either transport,
    // so one rule serves both TCP and UDP.
    const QString dns = "meta l4proto { tcp, udp } th dport { 53, 853 }";
    // Used when the tunnel names no DNS server: there is no list to hold queries to, so any
    // resolver is allowed as long as the query goes through the tunnel.
    const QString dnsOutside = "oifname != \"zelmora_wg\" " + dns + " drop";

    // Under a drop policy the host could not even get an address or find its neighbours, so DHCP,
    // its IPv6 counterpart and neighbour discovery need rules of their own. They are present
    // whether or not the local network is open.
    QTest::newRow("output: drops by default, tunnel, loopback, engine, link")
        << address << "0.0.0.0/0" << true << "output"
        << QStringList{"type filter hook output priority filter; policy drop;",
                       "oifname \"lo\" accept",
                       "meta mark 51820 accept",
                       "oifname \"zelmora_wg\" accept",
                       "ip daddr { 10.0.0.0/8, 172.16.0.0/12, 192.168.0.0/16, 169.254.0.0/16, "
                       "255.255.255.255 } udp sport 68 udp dport 67 accept",
                       "ip6 daddr ff02::1:2 udp sport 546 udp dport 547 accept",
                       "icmpv6 type { nd-router-solicit, nd-neighbor-solicit, nd-neighbor-advert, "
                       "mld-listener-report, mld2-listener-report } accept",
                       lan4,
                       lan6} // The endpoint is let out for the engine's marked packets only, and
                             // DHCP never to an address elsewhere.
        << QStringList{"203.0.113.7", "meta nfproto ipv4 udp sport 68",
                       "meta nfproto ipv6 udp sport 546"};
    QTest::newRow("output: without DNS servers no query leaves outside the tunnel")
        << address << "0.0.0.0/0, ::/0" << true << "output" << QStringList{dnsOutside}
        << QStringList{dns + " accept"};
    // An IPv4-only tunnel blocks IPv6 too: nothing accepts it but the local link.
    QTest::newRow("output: local network closed")
        << address << "0.0.0.0/0" << false << "output"
        << QStringList{"type filter hook output priority filter; policy drop;",
                       "oifname \"zelmora_wg\" accept", dnsOutside}
        << QStringList{lan4, lan6, "ip6 daddr fc00::/7"};
    // Once servers are named, the accepts for them are followed by a drop without an interface
    // condition, so a query to another resolver is stopped inside the tunnel as well. The name in
    // the DNS line is a search domain and must not end up in an address set.
    QTest::newRow("output: DNS only to the tunnel's servers")
        << address + "\nDNS = 10.66.0.1, fd66::1, vpn.example"
        << "0.0.0.0/0, ::/0" << true << "output"
        << QStringList{"oifname \"zelmora_wg\" ip daddr { 10.66.0.1 } " + dns + " accept",
                       "oifname \"zelmora_wg\" ip6 daddr { fd66::1 } " + dns + " accept",
                       dns + " drop"}
        << QStringList{"vpn.example", dnsOutside};
    // Its address prefixes, its DNS servers and its AllowedIPs but the default route: a route
    // the local network pushes for them must not find the local network's way open.
    QTest::newRow("output: the tunnel's own networks only through it")
        << "Address = 10.77.0.2/24, fd77::2/64\nDNS = 10.66.0.1, 9.9.9.9"
        << "0.0.0.0/0, ::/0, 10.88.0.0/24, 10.88.0.7/32, 203.0.113.0/24" << true << "output"
        << QStringList{"ip daddr { 10.77.0.0/24, 10.88.0.0/24, 10.66.0.1 } drop",
                       "ip6 daddr { fd77::/64 } drop"}
        << QStringList{"10.88.0.7", "203.0.113.0", "9.9.9.9 } drop"};
    // The two halves in AllowedIPs must produce a full tunnel here too. Loopback, the engine's
    // mark and DHCP concern packets the host sends itself, so their accepts have no place in a
    // chain for forwarded packets.
    QTest::newRow("forward: tunnel, answers from it, own networks, local network")
        << address + "\nDNS = 10.66.0.1"
        << "0.0.0.0/1, 128.0.0.0/1" << true << "forward"
        << QStringList{"type filter hook forward priority filter; policy drop;",
                       "iifname \"zelmora_wg\" ct state established,related accept",
                       dns + " drop",
                       "oifname \"zelmora_wg\" accept",
                       "ip daddr { 10.77.0.2, 10.66.0.1 } drop",
                       lan4,
                       lan6}
        << QStringList{"oifname \"lo\" accept", "meta mark", "udp dport 67"};
    QTest::newRow("forward: local network closed")
        << address << "::/0" << false << "forward" << QStringList{"oifname \"zelmora_wg\" accept"}
        << QStringList{lan4, lan6};
    // The chain accepts by default because it only singles out a few packets. One addressed to the
    // tunnel's own address but arriving elsewhere is dropped, unless its source is local, so the
    // host can still talk to itself.
    QTest::newRow("prerouting: the tunnel's addresses only arrive through it")
        << address << "0.0.0.0/0" << true << "prerouting"
        << QStringList{"type filter hook prerouting priority mangle; policy accept;",
                       "iifname \"zelmora_wg\" accept",
                       "ip daddr 10.77.0.2 fib saddr type != local drop",
                       "ip6 daddr fd77::2 fib saddr type != local drop"}
        << QStringList{"policy drop"};
    // Strict reverse-path filtering then finds the server's answers on the way they came.
    QTest::newRow("prerouting: the engine's mark on the server's answers before routing")
        << address << "0.0.0.0/0" << false << "prerouting"
        << QStringList{"type filter hook prerouting priority mangle; policy accept;",
                       "iifname \"zelmora_wg\" accept",
                       "ip saddr 203.0.113.7 udp sport 51820 meta mark set 51820"}
        << QStringList{"policy drop"};
}

void TestKillSwitch::rules() {
    QFETCH(QString, interfaceLines);
    QFETCH(QString, allowedIps);
    QFETCH(bool, allowLan);
    QFETCH(QString, chain);
    QFETCH(QStringList, present);
    QFETCH(QStringList, absent);
    auto plan = planOf(configOf(interfaceLines, allowedIps), allowLan);
    QVERIFY(plan);
    // Set by hand so that rows about the forward chain get the rule for returning answers,
    // whatever the plan started with.
    plan->forwarding = true;
    const QString text = QString::fromLatin1(KillSwitch::rulesetText(*plan));
    const QStringList lines = chainLines(text, chain);
    // A missing chain yields an empty list, in which every "absent" check would succeed, so that
    // case has to fail first.
    QVERIFY2(!lines.isEmpty(), qPrintable(text));
    for (const QString& line : present)
        QVERIFY2(lines.contains(line), qPrintable(line + "\n---\n" + text));
    for (const QString& fragment : absent)
        QVERIFY2(!lines.join('\n').contains(fragment), qPrintable(fragment + "\n---\n" + text));
}

// Every packet in the tunnel is also one of the engine's leaving, and its answers arrive through
// the tunnel: each meets one rule per chain, before the DNS sets and the address look-ups.
void TestKillSwitch::theTunnelsOwnPacketsMeetOneRule() {
    const auto plan = planOf(
        configOf("Address = 10.77.0.2/32, fd77::2/128\nDNS = 10.66.0.1", "0.0.0.0/0, ::/0"), true);
    QVERIFY(plan);
    const QString text = QString::fromLatin1(KillSwitch::rulesetText(*plan));
    // Index 0 is the hook and policy line, so index 1 is the first rule a packet meets. value()
    // gives an empty string for a chain that is too short, which fails the comparison instead of
    // stopping the program.
    QCOMPARE(chainLines(text, "output").value(1), "meta mark 51820 accept");
    QCOMPARE(chainLines(text, "prerouting").value(1), "iifname \"zelmora_wg\" accept");
}

// Connection tracking costs every packet of the tunnel: the table asks for it only to let the
// answers of forwarded connections back, on a host that forwards.
void TestKillSwitch::connectionTrackingOnlyForForwarding() {
    auto plan = planOf(configOf("Address = 10.77.0.2/32, fd77::2/128", "0.0.0.0/0, ::/0"), true);
    QVERIFY(plan);
    for (const bool forwarding : {false, true}) {
        plan->forwarding = forwarding;
        const QString text = QString::fromLatin1(KillSwitch::rulesetText(*plan));
        // The word boundaries keep words that merely end in these letters, such as "reject", from
        // being counted. The whole text is searched, so a tracking rule in any other chain would
        // raise the count too.
        const QStringList tracked = text.split('\n').filter(QRegularExpression("\\bct\\b"));
        QCOMPARE(tracked.size(), forwarding ? 1 : 0);
        // The line still carries its tabs, while chainLines has removed them.
        if (forwarding)
            QVERIFY(chainLines(text, "forward").contains(tracked.first().trimmed()));
    }
}

void TestKillSwitch::replacesOnlyItsOwnTableInOneTransaction() {
    const auto plan = planOf(configOf("Address = 10.77.0.2/32", "0.0.0.0/0"), true);
    QVERIFY(plan);
    const QString text = QString::fromLatin1(KillSwitch::rulesetText(*plan));
    // The first line creates the table if it does not exist, since deleting a missing table would
    // make the whole load fail. The old table is then deleted and the new one defined in the same
    // load, so no moment passes without rules.
    QVERIFY2(
        text.startsWith("table inet zelmora\ndelete table inet zelmora\ntable inet zelmora {\n"),
        qPrintable(text));
    // Only top-level statements start without a tab, so this inspects those and ignores the rules
    // inside chains. A flush never passes, and neither does a table or delete statement for
    // another table.
    for (const QString& line : text.split('\n'))
        if (line.startsWith("table") || line.startsWith("delete") || line.startsWith("flush"))
            QVERIFY2(line.startsWith("table inet zelmora") || line == "delete table inet zelmora",
                     qPrintable(line));
    // What the planned chains say is exactly what is applied.
    for (const KillSwitch::Chain& chain : KillSwitch::chainsFor(*plan))
        for (const QString& rule : chain.rules)
            QVERIFY2(text.contains("\t\t" + rule + '\n'), qPrintable(rule));
}

// The expected drop differs with the DNS line: with a server it covers every interface, without
// one only those other than the tunnel's.
void TestKillSwitch::dnsIsCheckedBeforeEverythingItCouldLeakThrough_data() {
    QTest::addColumn<QString>("dnsLine");
    QTest::addColumn<QString>("dnsDrop");
    QTest::newRow("with the tunnel's servers")
        << "DNS = 10.66.0.1"
        << "meta l4proto { tcp, udp } th dport { 53, 853 } drop";
    QTest::newRow("without") << ""
                             << "oifname != \"zelmora_wg\" meta l4proto { tcp, udp } th dport "
                                "{ 53, 853 } drop";
}

void TestKillSwitch::dnsIsCheckedBeforeEverythingItCouldLeakThrough() {
    QFETCH(QString, dnsLine);
    QFETCH(QString, dnsDrop);
    const auto plan = planOf(configOf(dnsLine, "0.0.0.0/0"), true);
    QVERIFY(plan);
    const QStringList output =
        chainLines(QString::fromLatin1(KillSwitch::rulesetText(*plan)), "output");
    const qsizetype drop = output.indexOf(dnsDrop);
    // A missing line gives -1 and the hook line sits at 0, so a position above 0 means a real rule
    // was found.
    QVERIFY2(drop > 0, qPrintable(output.join('\n')));
    // The engine's own packets come before it (an endpoint on port 53 still works), the tunnel,
    // the link and the local network after it (no query reaches a resolver on the LAN).
    QVERIFY(output.indexOf("meta mark 51820 accept") < drop);
    // Were this accept missing, its index of -1 would fail the comparison as well, so presence and
    // order are checked together.
    QVERIFY(output.indexOf("oifname \"zelmora_wg\" accept") > drop);
    // The accepts for the tunnel's own DNS servers begin with oifname and are passed over here, as
    // they have to stand before the drop to have any effect. The IPv6 prefix is tested without a
    // brace because the DHCP rule names a single address instead of a set.
    for (qsizetype i = 0; i < output.size(); ++i)
        if (output[i].startsWith("ip daddr {") || output[i].startsWith("ip6 daddr"))
            QVERIFY2(i > drop, qPrintable(output[i]));
}

// A DNS server the user named on the local network is reached there while it is open, and only
// that address; never one of the tunnel's own networks.
void TestKillSwitch::theUsersDnsServerOnTheLanIsExemptAlone() {
    const WgQuickConfig config =
        TunnelSetup::withUserDns(configOf("Address = 10.77.0.2/24", "0.0.0.0/0, ::/0"),
                                 {QHostAddress("192.168.1.1"), QHostAddress("10.77.0.1"),
                                  QHostAddress("9.9.9.9"), QHostAddress("fd00::53")});
    const QList<QHostAddress> onTheLan =
        LocalNetwork::userServersOnTheLan(config, config.dnsServers);
    QCOMPARE(onTheLan,
             (QList<QHostAddress>{QHostAddress("192.168.1.1"), QHostAddress("fd00::53")}));
    const QString dns = "meta l4proto { tcp, udp } th dport { 53, 853 }";
    for (const bool allowLan : {true, false}) {
        const auto plan = planOf(config, allowLan, onTheLan);
        QVERIFY(plan);
        const QStringList output =
            chainLines(QString::fromLatin1(KillSwitch::rulesetText(*plan)), "output");
        const QStringList exemptions{"ip daddr { 192.168.1.1 } " + dns + " accept",
                                     "ip6 daddr { fd00::53 } " + dns + " accept"};
        // Closing the local network has to remove both exemptions, even though the plan is still
        // given the servers.
        for (const QString& exemption : exemptions)
            QCOMPARE(output.contains(exemption), allowLan);
        QVERIFY(output.contains("oifname \"zelmora_wg\" ip daddr { 192.168.1.1, 10.77.0.1, "
                                "9.9.9.9 } " +
                                dns + " accept"));
        // With the local network open the drop must follow the exemption, or the exemption would
        // never be reached. With it closed the comparison is with 0, which only asks that the drop
        // exists.
        QVERIFY(output.indexOf(dns + " drop") > (allowLan ? output.indexOf(exemptions[0]) : 0));
    }
}

void TestKillSwitch::refusesAnInterfaceNameThatWouldNeedQuoting() {
    auto plan = planOf(configOf({}, "0.0.0.0/0"), true);
    QVERIFY(plan);
    // Interface names are written between quotes in the rules. This one would close the quote
    // early and turn the rest into rule text, here an accept. It is set after planning, so
    // rulesetText itself has to refuse it.
    plan->interfaceName = "wg\" accept";
    QVERIFY_THROWS_EXCEPTION(TunnelError, KillSwitch::rulesetText(*plan));
}

QTEST_GUILESS_MAIN(TestKillSwitch)
#include "test_kill_switch.moc"
