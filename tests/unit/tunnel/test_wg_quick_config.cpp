/*
 * Tests the reader of wg-quick style configurations and the value parsers under it. Accepted text
 * becomes a WgQuickConfig, from which the input for `wg setconf` and the engine's set request are
 * rebuilt; refused text gives no configuration but an error that says what was wrong. Options
 * passed to the reader narrow what a caller other than root may set. The last test holds the
 * errors to a further rule: they quote bad values, but not a key or a longer piece of one,
 * wherever in the text it was typed.
 */
#include "net_values.h"
#include "wg_quick_config.h"

#include <QTest>

namespace {
// The keys differ from each other, so one that ends up in the wrong field is noticed. Each is 44
// characters of base64, the form of 32 bytes.
const QString key1 = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
const QString key2 = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";
const QString key3 = "TrMvSoP4jYQlY6RIzBgbssQqY3vxI2Pi+y71lOWWXX0=";

QString withInterface(const QString& lines) {
    return "[Interface]\nPrivateKey = " + key1 + "\n" + lines + "\n[Peer]\nPublicKey = " + key2 +
           "\nAllowedIPs = 0.0.0.0/0\n";
}
} // namespace

class TestWgQuickConfig : public QObject {
    Q_OBJECT
private slots:
    void readsABackendConfiguration();
    void rebuildsOnlyWireGuardKeysForSetconf();
    void rebuildsTheEnginesSetRequest();
    void refuses_data();
    void refuses();
    void tableModes_data();
    void tableModes();
    void routingKeysFromMembers_data();
    void routingKeysFromMembers();
    void addressesFromMembers_data();
    void addressesFromMembers();
    void prefixes_data();
    void prefixes();
    void endpoints_data();
    void endpoints();
    void keys_data();
    void keys();
    void malformedKeyLinesNeverQuoteTheKey_data();
    void malformedKeyLinesNeverQuoteTheKey();
};

void TestWgQuickConfig::readsABackendConfiguration() {
    // Has Windows line ends, a comment line, a comment behind a value and lists with commas, which
    // all have to be read without leaving traces in the values.
    const QString text = "# written by the backend\r\n"
                         "[Interface]\r\n"
                         "PrivateKey = " +
                         key1 +
                         "\r\n"
                         "Address = 10.8.0.7/32, fd00::7/128\r\n"
                         "DNS = 1.1.1.1, 2606:4700:4700::1111, corp.example\r\n"
                         "MTU = 1380\r\n"
                         "\r\n"
                         "[Peer]\r\n"
                         "PublicKey = " +
                         key2 +
                         "\r\n"
                         "PresharedKey = " +
                         key3 +
                         "\r\n"
                         "AllowedIPs = 0.0.0.0/0, ::/0\r\n"
                         "Endpoint = vpn.zelmora.app:51820 # Frankfurt\r\n"
                         "PersistentKeepalive = 25\r\n";
    const WgQuickParseResult result = parseWgQuickConfig(text);
    QVERIFY2(result.config, qPrintable(result.error));
    const WgQuickConfig& config = *result.config;
    QCOMPARE(config.addresses.size(), 2);
    QCOMPARE(config.addresses[1].toString(), QString("fd00::7/128"));
    // The DNS line has three entries: the two addresses are servers and the name is a search
    // domain.
    QCOMPARE(config.dnsServers.size(), 2);
    QCOMPARE(config.dnsSearch, QStringList{"corp.example"});
    QCOMPARE(config.mtu, 1380);
    QCOMPARE(config.peers.size(), 1);
    QCOMPARE(config.peers[0].endpoint->toString(), QString("vpn.zelmora.app:51820"));
    QCOMPARE(config.peers[0].persistentKeepalive, 25);
    // The routes come from the peer's AllowedIPs, one default route for each address family.
    QCOMPARE(config.routedPrefixes().size(), 2);
}

void TestWgQuickConfig::rebuildsOnlyWireGuardKeysForSetconf() {
    const auto result = parseWgQuickConfig(
        withInterface("Address = 10.0.0.2/24\nDNS = 1.1.1.1\nListenPort = 5000"));
    QVERIFY(result.config);
    // The mark is the one passed in, since the configuration has none, while the port is the
    // configured one. Address and DNS must be gone: they are wg-quick's keys, and `wg setconf`
    // refuses what it does not know.
    const QByteArray text = result.config->setconfText(51820);
    QCOMPARE(text, ("[Interface]\nPrivateKey = " + key1 +
                    "\nListenPort = 5000\nFwMark = 51820\n\n"
                    "[Peer]\nPublicKey = " +
                    key2 + "\nAllowedIPs = 0.0.0.0/0\n")
                       .toLatin1());
}

void TestWgQuickConfig::rebuildsTheEnginesSetRequest() {
    // The appended lines fall into the [Peer] section that withInterface() leaves open.
    const auto result = parseWgQuickConfig(
        withInterface("Address = 10.0.0.2/24\nListenPort = 5000") + "PresharedKey = " + key1 +
        "\nPersistentKeepalive = 25\nEndpoint = 192.0.2.1:51820\n");
    QVERIFY(result.config);
    // The engine's protocol takes keys as lowercase hex, not base64, so the expected text converts
    // them.
    const QByteArray hex1 = QByteArray::fromBase64(key1.toLatin1()).toHex();
    const QByteArray hex2 = QByteArray::fromBase64(key2.toLatin1()).toHex();
    // The order carries meaning. replace_peers comes before the first peer, public_key opens a
    // peer and the lines after it belong to that peer, and the empty line at the end closes the
    // request.
    QCOMPARE(result.config->uapiSetText(51820),
             "set=1\nprivate_key=" + hex1 +
                 "\nlisten_port=5000\nfwmark=51820\nreplace_peers=true\npublic_key=" + hex2 +
                 "\npreshared_key=" + hex1 +
                 "\nendpoint=192.0.2.1:51820\nreplace_allowed_ips=true\nallowed_ip=0.0.0.0/0\n"
                 "persistent_keepalive_interval=25\n\n");
}

void TestWgQuickConfig::refuses_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // The last name is in lower case: keys are matched without regard to case, so another spelling
    // does not get a hook through, and the error repeats the name as written.
    for (const char* hook : {"PreUp", "PostUp", "PreDown", "PostDown", "postup"})
        QTest::newRow(hook) << withInterface(QString(hook) + " = iptables -F")
                            << QString(hook) +
                                   " is refused: the tunnel service never runs commands";
    QTest::newRow("SaveConfig") << withInterface("SaveConfig = true") << "SaveConfig is refused";
    // A value starting with '-' could be read as an option by a command it is handed to. The error
    // also has to give the line, the third one here.
    QTest::newRow("option as address") << withInterface("Address = -6") << "line 3: Address \"-6\"";
    QTest::newRow("words after an address")
        << withInterface("Address = 10.0.0.2/32 dev lo") << "Address \"10.0.0.2/32 dev lo\"";
    QTest::newRow("prefix too long") << withInterface("Address = 10.0.0.2/33") << "Address";
    QTest::newRow("octal-looking address") << withInterface("Address = 010.0.0.2") << "Address";
    QTest::newRow("option as DNS") << withInterface("DNS = -x") << "DNS \"-x\"";
    QTest::newRow("shell in DNS") << withInterface("DNS = 1.1.1.1;reboot")
                                  << "DNS \"1.1.1.1;reboot\"";
    QTest::newRow("MTU too small")
        << withInterface("MTU = 100") << "MTU must be a whole number from 576";
    QTest::newRow("MTU not a number") << withInterface("MTU = -1") << "MTU must be";
    QTest::newRow("table name") << withInterface("Table = local") << "Table must be";
    QTest::newRow("Table main") << withInterface("Table = main") << "Table main is refused";
    // These are the numbers of the kernel's own default, main and local tables, so the refusal of
    // the name "main" cannot be avoided by giving its number.
    for (const char* table : {"253", "254", "255"})
        QTest::addRow("Table %s", table) << withInterface(QString("Table = ") + table)
                                         << QString("Table %1 is refused").arg(table);
    // A mark is refused like the table of the same number, since the message says that it would
    // route through it.
    QTest::newRow("FwMark of the main table")
        << withInterface("FwMark = 254") << "FwMark 254 would route through one of the kernel's";
    // Hex is understood and reported in decimal: 0xff is 255.
    QTest::newRow("FwMark of the local table in hex")
        << withInterface("FwMark = 0xff") << "FwMark 255 would route";
    QTest::newRow("FwMark words") << withInterface("FwMark = 1 2") << "FwMark must be";
    QTest::newRow("unknown key") << withInterface("Foo = bar") << "unknown key Foo in [Interface]";
    QTest::newRow("twice") << withInterface("MTU = 1400\nMTU = 1300") << "MTU is given twice";
    QTest::newRow("no key") << "[Interface]\nAddress = 10.0.0.2\n[Peer]\nPublicKey = " + key2
                            << "no PrivateKey";
    QTest::newRow("no peer") << "[Interface]\nPrivateKey = " + key1 << "no [Peer] section";
    QTest::newRow("peer without key")
        << "[Interface]\nPrivateKey = " + key1 + "\n[Peer]\nAllowedIPs = 0.0.0.0/0"
        << "a [Peer] section has no PublicKey";
    QTest::newRow("key before section")
        << "PrivateKey = " + key1 << "line 1: PrivateKey appears before";
    QTest::newRow("unknown section") << "[Inteface]\n"
                                     << "unknown section [Inteface]";
    QTest::newRow("not key = value") << withInterface("just words") << "expected \"Key = Value\"";
    QTest::newRow("option as endpoint") << "[Interface]\nPrivateKey = " + key1 +
                                               "\n[Peer]\nPublicKey = " + key2 + "\nEndpoint = -h:1"
                                        << "Endpoint \"-h:1\"";
    // 70 * 1024 blanks are 71680 characters, above the limit of 65536. They hold no key or value,
    // so only the size can be the reason.
    QTest::newRow("huge") << withInterface(QString(70 * 1024, ' ')) << "larger than 64 KiB";
}

void TestWgQuickConfig::refuses() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    const WgQuickParseResult result = parseWgQuickConfig(text);
    QVERIFY(!result.config);
    QVERIFY2(result.error.contains(expected), qPrintable(result.error));
}

void TestWgQuickConfig::tableModes_data() {
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("mode");
    QTest::addColumn<uint>("table");
    // The table number stays 0 unless the mode is Fixed. The next row shows that the word is
    // matched without regard to case.
    QTest::newRow("off") << "off" << int(WgQuickConfig::TableMode::Off) << 0u;
    QTest::newRow("Auto") << "Auto" << int(WgQuickConfig::TableMode::Auto) << 0u;
    QTest::newRow("number") << "1234" << int(WgQuickConfig::TableMode::Fixed) << 1234u;
}

void TestWgQuickConfig::tableModes() {
    QFETCH(QString, value);
    QFETCH(int, mode);
    QFETCH(uint, table);
    const auto result = parseWgQuickConfig(withInterface("Table = " + value));
    QVERIFY2(result.config, qPrintable(result.error));
    QCOMPARE(int(result.config->tableMode), mode);
    QCOMPARE(result.config->table, table);
}

void TestWgQuickConfig::routingKeysFromMembers_data() {
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("refusal"); // empty: accepted
    // Spelling out the default changes nothing, so it is accepted from a member too; only a value
    // that departs from it needs root.
    QTest::newRow("Table = auto is the default") << "Table = auto" << QString();
    QTest::newRow("FwMark = off is the default") << "FwMark = off" << QString();
    QTest::newRow("Table = off") << "Table = off"
                                 << "Table is accepted from root only";
    QTest::newRow("Table number") << "Table = 1234"
                                  << "Table is accepted from root only";
    // Root is refused this value as well, but a member gets the message about root, as for any
    // other table.
    QTest::newRow("Table main") << "Table = main"
                                << "Table is accepted from root only";
    QTest::newRow("FwMark") << "FwMark = 51820"
                            << "FwMark is accepted from root only";
}

void TestWgQuickConfig::routingKeysFromMembers() {
    QFETCH(QString, line);
    QFETCH(QString, refusal);
    // Only routingKeys is switched off; the address rule keeps its default, so a refusal here
    // comes from the routing key.
    const auto fromMember = parseWgQuickConfig(withInterface(line), {.routingKeys = false});
    QCOMPARE(fromMember.config.has_value(), refusal.isEmpty());
    // For accepted rows the expected text is empty, which contains() finds in any string, so the
    // check bites on refusals only.
    QVERIFY2(fromMember.error.contains(refusal), qPrintable(fromMember.error));
    if (refusal.isEmpty())
        QCOMPARE(int(fromMember.config->tableMode), int(WgQuickConfig::TableMode::Auto));
}

void TestWgQuickConfig::addressesFromMembers_data() {
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("memberMay"); // root may always
    QTest::newRow("10/8") << "10.77.0.2/32" << true;
    QTest::newRow("172.16/12, its last block") << "172.31.255.1/24" << true;
    QTest::newRow("192.168/16") << "192.168.5.2/24" << true;
    QTest::newRow("shared 100.64/10") << "100.127.0.9/32" << true;
    QTest::newRow("unique local fc00::/7") << "fd77::2/128" << true;
    QTest::newRow("no length is a host") << "10.1.2.3" << true;
    QTest::newRow("just past 172.16/12") << "172.32.0.1/32" << false;
    QTest::newRow("just past 100.64/10") << "100.128.0.1/32" << false;
    QTest::newRow("a public host") << "198.51.100.7/32" << false;
    QTest::newRow("a public v6 host") << "2001:db8::7/128" << false;
    QTest::newRow("link-local") << "fe80::2/64" << false;
    QTest::newRow("loopback") << "127.0.0.2/32" << false;
    QTest::newRow("private address, prefix wider than its range") << "10.0.0.2/7" << false;
    // The same for IPv6: a /6 reaches from fc00:: up to ffff:, beyond the unique local fc00::/7.
    QTest::newRow("unique local, prefix wider than its range") << "fd00::2/6" << false;
}

void TestWgQuickConfig::addressesFromMembers() {
    QFETCH(QString, address);
    QFETCH(bool, memberMay);
    // The tested address comes second, after one a member may use, so a check that stopped at the
    // first entry would fail here.
    const QString text = withInterface("Address = 10.77.0.2/32, " + address);
    const auto fromMember = parseWgQuickConfig(text, {.routingKeys = false, .anyAddress = false});
    QCOMPARE(fromMember.config.has_value(), memberMay);
    if (!memberMay)
        QVERIFY2(
            fromMember.error.contains("Address \"" + address + "\" is accepted from root only"),
            qPrintable(fromMember.error));
    // The same text without options stands for root. It must pass in each row, which proves that
    // the address is well formed and refused for its range alone.
    const auto fromRoot = parseWgQuickConfig(text);
    QVERIFY2(fromRoot.config, qPrintable(fromRoot.error));
    QCOMPARE(fromRoot.config->addresses.size(), 2);
}

void TestWgQuickConfig::prefixes_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical"); // empty: refused
    QTest::addColumn<QString>("network");
    QTest::newRow("host") << "10.0.0.2"
                          << "10.0.0.2/32"
                          << "10.0.0.2/32";
    QTest::newRow("host bits cleared") << "10.1.2.3/8"
                                       << "10.1.2.3/8"
                                       << "10.0.0.0/8";
    QTest::newRow("default") << "0.0.0.0/0"
                             << "0.0.0.0/0"
                             << "0.0.0.0/0";
    QTest::newRow("v6 shortened") << "FD00:0:0::1/64"
                                  << "fd00::1/64"
                                  << "fd00::/64";
    // A length that ends inside a group: 16 bits cover fd00 and the other 4 keep only the first
    // digit of ffff, which gives f000.
    QTest::newRow("v6 odd length") << "fd00:ffff::/20"
                                   << "fd00:ffff::/20"
                                   << "fd00:f000::/20";
    QTest::newRow("short v4") << "10.1"
                              << ""
                              << "";
    QTest::newRow("zone") << "fe80::1%eth0/64"
                          << ""
                          << "";
    QTest::newRow("sign") << "+10.0.0.1/8"
                          << ""
                          << "";
    QTest::newRow("negative length") << "10.0.0.1/-1"
                                     << ""
                                     << "";
    QTest::newRow("empty length") << "10.0.0.1/"
                                  << ""
                                  << "";
}

void TestWgQuickConfig::prefixes() {
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    QFETCH(QString, network);
    const auto prefix = NetValues::parsePrefix(text, true);
    QCOMPARE(prefix.has_value(), !canonical.isEmpty());
    if (prefix) {
        // toString() gives one spelling for equal prefixes, with IPv6 shortened and in lower case
        // and a missing length filled in.
        QCOMPARE(prefix->toString(), canonical);
        QCOMPARE(prefix->network().toString(), network);
    }
}

void TestWgQuickConfig::endpoints_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("canonical"); // empty: refused
    QTest::newRow("v4") << "203.0.113.5:51820"
                        << "203.0.113.5:51820";
    // Host names compare without regard to case, so the canonical form is in lower case.
    QTest::newRow("name") << "VPN.Example.com:443"
                          << "vpn.example.com:443";
    QTest::newRow("v6") << "[2001:DB8::1]:51820"
                        << "[2001:db8::1]:51820";
    QTest::newRow("no port") << "203.0.113.5"
                             << "";
    // Ports run from 1 to 65535; this row and the next stand just outside each end.
    QTest::newRow("port zero") << "203.0.113.5:0"
                               << "";
    QTest::newRow("port too big") << "203.0.113.5:65536"
                                  << "";
    // Without brackets the last group could be the port or part of the address, so the text is
    // refused rather than guessed at.
    QTest::newRow("bare v6") << "2001:db8::1:51820"
                             << "";
    QTest::newRow("option-like name") << "-oProxy:22"
                                      << "";
    QTest::newRow("space") << "a b:22"
                           << "";
}

void TestWgQuickConfig::endpoints() {
    QFETCH(QString, text);
    QFETCH(QString, canonical);
    const auto endpoint = NetValues::parseEndpoint(text);
    QCOMPARE(endpoint.has_value(), !canonical.isEmpty());
    if (endpoint)
        QCOMPARE(endpoint->toString(), canonical);
}

void TestWgQuickConfig::keys_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::newRow("key") << key1 << true;
    // Leaves 43 characters, one less than a key has.
    QTest::newRow("one short") << key1.mid(1) << false;
    // The length is right, but without the closing '=' the text decodes to 33 bytes instead of 32.
    QTest::newRow("no padding") << key1.left(43) + "A" << false;
    // Works only as long as key1 contains a '+'; without one the text would stay a valid key.
    QTest::newRow("url-safe alphabet") << QString(key1).replace('+', '-') << false;
    QTest::newRow("empty") << QString() << false;
}

void TestWgQuickConfig::keys() {
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QCOMPARE(NetValues::isWireGuardKey(text), valid);
}

void TestWgQuickConfig::malformedKeyLinesNeverQuoteTheKey_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("secret");
    // Each way a key line can be mistyped, for each line that holds a key, and the key typed
    // into lines whose values are quoted back.
    const QStringList shapes{
        "%1 %2",         "%1%2",        "%1 %2=",     "%1: %2",           "%1 == %2",
        "%1 = %2 extra", "%1 = \"%2\"", "%1 = %2,%2", "%1 = <%2>",        "%1\t%2",
        "= %2",          "%2 = %1",     "%2",         "%1 = %2\n%1 = %2", "[%2]",
        "%1 = %2%2",     "%1 =: %2",    "Xx%1 = %2"};
    const QList<std::pair<QString, QString>> lines{
        {"PrivateKey", "interface"}, {"PublicKey", "peer"}, {"PresharedKey", "peer"}};
    for (const auto& [name, section] : lines) {
        for (const QString& shape : shapes) {
            // Both places are filled in one call, so nothing in the first text can be taken for
            // the second marker.
            const QString line = shape.arg(name, key3);
            // The bad line goes into the section its key belongs to. The other lines use different
            // keys, so a piece of key3 in the error can only come from the bad line.
            const QString text = section == u"interface"
                                     ? "[Interface]\n" + line + "\nPrivateKey = " + key1 +
                                           "\n[Peer]\nPublicKey = " + key2 + "\n"
                                     : "[Interface]\nPrivateKey = " + key1 +
                                           "\n[Peer]\nPublicKey = " + key2 + "\n" + line + "\n";
            QTest::addRow("%s: %s", qPrintable(name), qPrintable(shape)) << text << key3;
        }
    }
    // These errors normally quote the value, as in refuses_data(). The second value is a key cut
    // to 30 characters, which masking whole keys alone would let through.
    for (const char* where : {"Address", "DNS", "MTU", "ListenPort", "Table", "FwMark"})
        QTest::addRow("key as %s", where)
            << withInterface(QString(where) + " = " + key3 + ", " + key3.left(30)) << key3;
    // The port behind it makes the key look like the host of an endpoint, another value that is
    // normally quoted.
    for (const char* where : {"Endpoint", "AllowedIPs", "PersistentKeepalive"})
        QTest::addRow("key as %s", where)
            << "[Interface]\nPrivateKey = " + key1 + "\n[Peer]\nPublicKey = " + key2 + "\n" +
                   where + " = " + key3 + ":51820"
            << key3;
    QTest::newRow("key before any section") << "PrivateKey " + key3 << key3;
    // An unknown section is quoted by name too, so a key typed into the brackets has to be left
    // out there as well.
    QTest::newRow("key in a section name") << "[Interface " + key3 + "]" << key3;
}

void TestWgQuickConfig::malformedKeyLinesNeverQuoteTheKey() {
    QFETCH(QString, text);
    // The secret has 44 characters, so the loop below tries 33 pieces of 12, starting at 0 to 32.
    // Shorter matches are allowed, because a few letters can also occur in ordinary words.
    QFETCH(QString, secret);
    const WgQuickParseResult result = parseWgQuickConfig(text);
    QVERIFY(!result.config);
    QVERIFY(!result.error.isEmpty());
    // Not the key, and not any piece of it long enough to matter.
    for (qsizetype at = 0; at + 12 <= secret.size(); ++at)
        QVERIFY2(!result.error.contains(secret.mid(at, 12)), qPrintable(result.error));
}

QTEST_GUILESS_MAIN(TestWgQuickConfig)
#include "test_wg_quick_config.moc"
