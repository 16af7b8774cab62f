// The readers behind the protection report: nft listings compared with the plan, resolver lists,
// `ip -j` routes and what a probe's send result means.
#include "dns_check.h"
#include "kill_switch_check.h"
#include "leak_self_test.h"
#include "route_lookup.h"
#include "traffic_path_checks.h"

#include <QTest>

#include <cerrno>

namespace {

// The plan's table has its own name and the dormant flag, while the live table has neither, so
// both differences must be levelled before a comparison can come out empty.
const QByteArray planned = "table inet zelmora_plan {\n"
                           "\tflags dormant\n\n"
                           "\tchain output {\n"
                           "\t\ttype filter hook output priority filter; policy drop;\n"
                           "\t\toifname \"lo\" accept\n"
                           "\t\toifname \"zelmora_wg\" accept\n"
                           "\t}\n"
                           "}\n";

// normalised() maps the planned table's name to the live one but keeps the flag line, so the flag
// is taken out here. Left in, it would count as missing from each live listing that is not
// dormant.
QStringList plannedLines() {
    QStringList lines = KillSwitchCheck::normalised(planned, "zelmora");
    lines.removeAll("flags dormant");
    return lines;
}

} // namespace

// Qt Test runs a slot ending in _data first, then the slot of the same name once for each row.
// QFETCH finds a column by its name, so the names and types in both slots must agree.
class TestProtectionReaders : public QObject {
    Q_OBJECT

private slots:
    void liveTablesAreComparedWithThePlan_data() {
        QTest::addColumn<QByteArray>("live");
        QTest::addColumn<bool>("differs");
        QTest::addColumn<int>("missing");
        QTest::addColumn<int>("added");
        // The live listing is derived from the plan, so an edited rule changes both.
        // QByteArray::replace() works in place, hence the copy here and another in each row.
        const QByteArray same = QByteArray(planned)
                                    .replace("zelmora_plan", "zelmora")
                                    .replace("\tflags dormant\n\n", "");
        QTest::newRow("the same rules, indented otherwise")
            << QByteArray(same).replace('\t', "    ") << false << 0 << 0;
        QTest::newRow("an accept rule added")
            << QByteArray(same).replace("\t\toifname \"lo\" accept\n",
                                        "\t\tip daddr 198.51.100.7 accept\n\t\toifname \"lo\" "
                                        "accept\n")
            << true << 0 << 1;
        // A changed line counts on both sides: the chain line with "drop" is missing and the one
        // with "accept" is added.
        QTest::newRow("the policy turned to accept")
            << QByteArray(same).replace("policy drop", "policy accept") << true << 1 << 1;
        // The "@@" mark keeps the two names apart during the swap; without it both rules would end
        // up with the same name. The lines are the same set in another order, so nothing is
        // missing or added, yet it must still differ.
        QTest::newRow("two rules swapped")
            << QByteArray(same)
                   .replace("oifname \"lo\"", "@@")
                   .replace("oifname \"zelmora_wg\"", "oifname \"lo\"")
                   .replace("@@", "oifname \"zelmora_wg\"")
            << true << 0 << 0;
        // A dormant table still lists its rules but nftables does not evaluate them, so the one
        // added flag line has to be enough to report a difference.
        QTest::newRow("the table made dormant")
            << QByteArray(same).replace("zelmora {\n", "zelmora {\n\tflags dormant\n") << true << 0
            << 1;
    }
    void liveTablesAreComparedWithThePlan() {
        QFETCH(QByteArray, live);
        QFETCH(bool, differs);
        QFETCH(int, missing);
        QFETCH(int, added);
        // The plan goes first and the live lines second; swapped, missing and added would trade
        // places.
        const auto difference =
            KillSwitchCheck::compare(plannedLines(), KillSwitchCheck::normalised(live, "zelmora"));
        QCOMPARE(difference.any(), differs);
        QCOMPARE(difference.missing.size(), missing);
        QCOMPARE(difference.added.size(), added);
    }

    void countersDoNotCountAsChanges() {
        // Packet and byte counts grow with traffic, so they are cut out while the word "counter"
        // stays as part of the rule.
        const QStringList lines = KillSwitchCheck::normalised(
            "table inet zelmora {\n\t\tudp dport 53 counter packets 12 bytes 840 drop\n}\n",
            "zelmora");
        QCOMPARE(lines, (QStringList{"table inet zelmora {", "udp dport 53 counter drop", "}"}));
    }

    void resolverListsAreRead() {
        QCOMPARE(DnsCheck::nameservers("# comment\nnameserver 10.77.0.1\nsearch vpn.example\n"
                                       "nameserver  fd77::1 \nnameserver nonsense\n"),
                 (QList<QHostAddress>{QHostAddress("10.77.0.1"), QHostAddress("fd77::1")}));
        // The server name after '#' and the zone after '%' are dropped, and a link without servers
        // adds nothing.
        QCOMPARE(DnsCheck::resolvedServers("Global: 1.1.1.1#one.one.one.one\n"
                                           "Link 2 (eth0): 192.168.1.1 fe80::1%2\n"
                                           "Link 7 (zelmora_wg): 10.77.0.1 fd77::1\n"
                                           "Link 9 (empty):\n"),
                 (QList<QHostAddress>{QHostAddress("1.1.1.1"), QHostAddress("192.168.1.1"),
                                      QHostAddress("fe80::1"), QHostAddress("10.77.0.1"),
                                      QHostAddress("fd77::1")}));
    }

    void gatewayRoutesAreRead() {
        // Two of the four entries remain: the kernel's route has no gateway and the unreachable
        // one leads nowhere. "default" reads as length 0 and a bare IPv4 address as /32.
        const QList<RouteLookup::Route> routes = RouteLookup::parseGatewayRoutes(
            R"([{"dst":"default","gateway":"192.168.77.1","dev":"eth0","flags":[]},
                {"dst":"192.168.77.0/24","dev":"eth0","protocol":"kernel","scope":"link"},
                {"dst":"198.51.100.9","gateway":"192.168.77.1","dev":"eth0","flags":[]},
                {"type":"unreachable","dst":"203.0.113.0/24","gateway":"192.168.77.1"}])",
            4);
        QCOMPARE(routes.size(), 2);
        QCOMPARE(routes[0].prefix.length, 0);
        QCOMPARE(routes[1].prefix.toString(), QString("198.51.100.9/32"));
        QCOMPARE(routes[1].gateway, QHostAddress("192.168.77.1"));
        QCOMPARE(routes[1].device, QString("eth0"));
        const auto decision = RouteLookup::parseDecision(
            R"([{"dst":"192.0.2.1","gateway":"192.168.77.1","dev":"eth0","table":"main"}])");
        QVERIFY(decision && decision->routed && decision->device == "eth0");
        QVERIFY(!RouteLookup::parseDecision("not json"));
    }

    void prefixesContainTheirOwnNetworksOnly() {
        // The optional is dereferenced unchecked, so pass only text that parses.
        const auto prefix = [](const char* text) {
            return *NetValues::parsePrefix(QString::fromLatin1(text), true);
        };
        // The first argument is the outer prefix. A /8 never fits in a /16 even when the leading
        // bits agree, and ::/0 covers its own address family only.
        QVERIFY(TrafficPathChecks::contains(prefix("0.0.0.0/0"), prefix("198.51.100.9/32")));
        QVERIFY(TrafficPathChecks::contains(prefix("10.0.0.0/8"), prefix("10.2.0.0/16")));
        QVERIFY(!TrafficPathChecks::contains(prefix("10.0.0.0/8"), prefix("11.0.0.0/16")));
        QVERIFY(!TrafficPathChecks::contains(prefix("10.2.0.0/16"), prefix("10.0.0.0/8")));
        QVERIFY(!TrafficPathChecks::contains(prefix("::/0"), prefix("10.0.0.0/8")));
    }

    void aSendSaysWhetherAProbeGotOut() {
        // A local firewall drop shows up as EPERM and a missing route as ENETUNREACH, so both mean
        // the probe was held back. EINVAL says nothing about the path and must not count as
        // blocked.
        QCOMPARE(LeakSelfTest::outcomeOf(23, 0), QLatin1StringView("sent"));
        QCOMPARE(LeakSelfTest::outcomeOf(-1, EPERM), QLatin1StringView("blocked"));
        QCOMPARE(LeakSelfTest::outcomeOf(-1, ENETUNREACH), QLatin1StringView("blocked"));
        QCOMPARE(LeakSelfTest::outcomeOf(-1, EINVAL), QLatin1StringView("skipped"));
    }
};

QTEST_GUILESS_MAIN(TestProtectionReaders)
#include "test_protection_readers.moc"
