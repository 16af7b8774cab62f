/*
 * Checks the policy routing rules that decide which packets use the tunnel's routing table, and
 * the choice of networks that are pinned to it. The first test asks RoutingSetup for one address
 * family's rules and compares them as ip command lines in the order the kernel would try them. The
 * second parses a configuration and checks which of its networks fall into ranges a local network
 * could also use. Both work on values alone and change no routes.
 */
#include "local_network.h"
#include "routing_setup.h"
#include "wg_quick_config.h"

#include <QTest>

namespace {

// Meant for literals known to parse, since the result is dereferenced without a check.
NetValues::IpPrefix prefix(const QString& text) {
    return *NetValues::parsePrefix(text, false);
}

// The `ip rule` lines in the order the kernel consults them: the last one added comes first.
QStringList consulted(const QList<TunnelRecord::Rule>& rules) {
    QStringList lines;
    // The ip command puts a rule added without a priority ahead of the earlier ones, so rules
    // added as A, B, C are tried as C, B, A. Prepending reproduces that, and the expected lists
    // can be read from top to bottom.
    for (const TunnelRecord::Rule& rule : rules)
        lines.prepend(RoutingSetup::ruleArguments(rule, "add").join(' '));
    return lines;
}

} // namespace

class TestPolicyRules : public QObject {
    Q_OBJECT
private slots:
    void rulesInTheOrderTheyAreConsulted_data();
    void rulesInTheOrderTheyAreConsulted();
    void tunnelNetworksAreThoseTheLocalNetworkCouldClaim();
};

void TestPolicyRules::rulesInTheOrderTheyAreConsulted_data() {
    QTest::addColumn<int>("family");
    QTest::addColumn<bool>("fullTunnel");
    QTest::addColumn<bool>("defaultRouteOfFamily");
    QTest::addColumn<bool>("allowLan");
    QTest::addColumn<QStringList>("lines");

    const QList<NetValues::IpPrefix> networks{prefix("10.66.0.1/32"), prefix("fd66::/64")};
    // suppress_prefixlength 0 discards a match on the default route only. A more specific route in
    // the main table therefore wins, and everything else falls through to table 51820, except the
    // engine's marked packets, which would otherwise loop back into the tunnel.
    QTest::newRow("split tunnel: the main table without its default route first")
        << 4 << false << false << true
        << QStringList{"rule add table main suppress_prefixlength 0",
                       "rule add not fwmark 51820 table 51820"};
    // A route the local network pushes cannot win over the tunnel: the local network's ranges
    // go back to the main table (still without its default route), never the tunnel's own
    // networks.
    QTest::newRow("full tunnel, local network open")
        << 4 << true << true << true
        << QStringList{"rule add fwmark 51820 table main",
                       "rule add to 10.66.0.1/32 table 51820",
                       "rule add to 255.255.255.255/32 table main suppress_prefixlength 0",
                       "rule add to 224.0.0.0/4 table main suppress_prefixlength 0",
                       "rule add to 169.254.0.0/16 table main suppress_prefixlength 0",
                       "rule add to 192.168.0.0/16 table main suppress_prefixlength 0",
                       "rule add to 172.16.0.0/12 table main suppress_prefixlength 0",
                       "rule add to 10.0.0.0/8 table main suppress_prefixlength 0",
                       "rule add not fwmark 51820 table 51820"};
    // fd66::/64 lies inside fc00::/7, so its rule has to be tried first: a packet to fd66::1 goes
    // to the tunnel's table, while one to fd12::1 reaches the fc00::/7 rule and may use a local
    // route. The IPv4 network of the list must not appear.
    QTest::newRow("full tunnel, IPv6, local network open")
        << 6 << true << true << true
        << QStringList{"rule add fwmark 51820 table main",
                       "rule add to fd66::/64 table 51820",
                       "rule add to ff00::/8 table main suppress_prefixlength 0",
                       "rule add to fe80::/10 table main suppress_prefixlength 0",
                       "rule add to fc00::/7 table main suppress_prefixlength 0",
                       "rule add not fwmark 51820 table 51820"};
    // Without exceptions for local ranges the last rule already sends every unmarked packet to the
    // tunnel's table, so its own networks need no rule.
    QTest::newRow("full tunnel, local network closed")
        << 4 << true << true << false
        << QStringList{"rule add fwmark 51820 table main", "rule add not fwmark 51820 table 51820"};
    // The local network is open, yet this family has no default route in the tunnel, so the local
    // ranges get no rules and the result equals the closed case.
    QTest::newRow("full tunnel, a family routed only in part")
        << 6 << true << false << true
        << QStringList{"rule add fwmark 51820 table main", "rule add not fwmark 51820 table 51820"};
}

void TestPolicyRules::rulesInTheOrderTheyAreConsulted() {
    QFETCH(int, family);
    QFETCH(bool, fullTunnel);
    QFETCH(bool, defaultRouteOfFamily);
    QFETCH(bool, allowLan);
    QFETCH(QStringList, lines);
    // Holds one network of each family, so policyRules has to pick out those of the family it is
    // asked for.
    const QList<NetValues::IpPrefix> networks{prefix("10.66.0.1/32"), prefix("fd66::/64")};
    const QList<TunnelRecord::Rule> rules = RoutingSetup::policyRules(
        family, 51820, fullTunnel, defaultRouteOfFamily, allowLan, networks);
    QCOMPARE(consulted(rules), lines);
    // The compared lines do not show the family, so a rule made for the wrong one would go
    // unnoticed without this check.
    for (const TunnelRecord::Rule& rule : rules)
        QCOMPARE(rule.family, family);
}

void TestPolicyRules::tunnelNetworksAreThoseTheLocalNetworkCouldClaim() {
    const WgQuickParseResult parsed = parseWgQuickConfig(
        u"[Interface]\nPrivateKey = yAup8SN+mJEFao15oed8vzBId+xv2aVTQvLJtJ7mBbs=\n"
        "Address = 10.66.0.2/32, fd66::2/128\nDNS = 10.66.0.1, 1.1.1.1, 192.168.1.1\n"
        "[Peer]\nPublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\n"
        "AllowedIPs = 0.0.0.0/1, 128.0.0.0/1, ::/0, 10.66.0.0/16, 198.51.100.0/24\n");
    QVERIFY2(parsed.config, qPrintable(parsed.error));
    // A public prefix is outside the local network's ranges anyway; one inside another is
    // covered by it; a server the user named on the local network is the user's to reach there.
    QList<NetValues::IpPrefix> expected{prefix("fd66::2/128"), prefix("10.66.0.0/16"),
                                        prefix("192.168.1.1/32")};
    QCOMPARE(LocalNetwork::tunnelNetworks(*parsed.config, {}), expected);
    // Relies on the DNS server being the last entry; naming it as the user's must remove it and
    // leave the others in place.
    expected.removeLast();
    QCOMPARE(LocalNetwork::tunnelNetworks(*parsed.config, {QHostAddress("192.168.1.1")}), expected);
    QVERIFY(LocalNetwork::contains(QHostAddress("172.20.1.1")));
    QVERIFY(!LocalNetwork::contains(QHostAddress("172.32.0.1")));
    QVERIFY(LocalNetwork::contains(QHostAddress("fe80::1")));
    QVERIFY(!LocalNetwork::contains(QHostAddress("2001:db8::1")));
}

QTEST_GUILESS_MAIN(TestPolicyRules)
#include "test_policy_rules.moc"
