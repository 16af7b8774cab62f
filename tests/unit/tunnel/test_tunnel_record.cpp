/*
 * Checks that the configuration reader and the record store agree on how long a setting line may
 * be. A DNS value of an exact length is built, wrapped in a configuration, parsed, turned into
 * setting lines, saved and loaded again. Past the limit the reader has to refuse it, and a record
 * that reaches the store by another way has to be refused there before anything is written.
 */
#include "running_config.h"
#include "tunnel_error.h"
#include "tunnel_record.h"
#include "wg_quick_config.h"

#include <QTemporaryDir>
#include <QTest>

namespace {
const QString key1 = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
const QString key2 = "xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=";

// A domain name of exactly `length` characters.
QString domainOfLength(int length) {
    // A DNS label may have 63 characters at most. A length of 200 takes three pieces of 51, dot
    // included, and a last label of 47.
    QString name;
    while (length - name.size() > 63)
        name += QString(50, u'a') + u'.';
    return name + QString(length - name.size(), u'b');
}

// The DNS value whose setting line ("DNS = " and the entries) is exactly `lineLength` long:
// one server and search domains of up to 200 characters, at most 16 entries.
QString dnsValueFor(int lineLength) {
    QStringList entries{"10.77.0.1"};
    // Each further entry costs its own length plus 2 for the ", ". For 40, the first 15 are taken,
    // 25 are left, and a name of 23 fills them. The rest for the last name must be more than 2.
    int left = lineLength - int(QStringLiteral("DNS = 10.77.0.1").size());
    while (left > 0) {
        const int domain = std::min(left - 2, 200);
        entries.append(domainOfLength(domain));
        left -= domain + 2;
    }
    return entries.join(", ");
}

QString configWithDns(const QString& dns) {
    return "[Interface]\nPrivateKey = " + key1 + "\nAddress = 10.77.0.2/32\nDNS = " + dns +
           "\n\n[Peer]\nPublicKey = " + key2 + "\nAllowedIPs = 0.0.0.0/0\n";
}
} // namespace

// Every configuration the reader accepts gives a record that the store writes and reads back.
class TestTunnelRecord : public QObject {
    Q_OBJECT
private slots:
    void settingsFitTheRecord_data();
    void settingsFitTheRecord();
    void storeRefusesARecordItCouldNotReadBack();
};

void TestTunnelRecord::settingsFitTheRecord_data() {
    QTest::addColumn<int>("lineLength");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("short") << 40 << true;
    QTest::newRow("the longest the record keeps") << int(maxSettingLineLength) << true;
    QTest::newRow("one character more") << int(maxSettingLineLength) + 1 << false;
    // 3000 - 15 = 2985 makes fourteen names of 200 and one of 155, sixteen entries with the
    // server, so the length is what gets refused and not the count.
    QTest::newRow("sixteen entries of long names") << 3000 << false;
}

void TestTunnelRecord::settingsFitTheRecord() {
    QFETCH(int, lineLength);
    QFETCH(bool, accepted);
    const QString dns = dnsValueFor(lineLength);
    // Checks the helper first: a value one character off would test the wrong side of the limit.
    QCOMPARE(int(QString("DNS = " + dns).size()), lineLength);
    const WgQuickParseResult parsed = parseWgQuickConfig(configWithDns(dns));
    QCOMPARE(parsed.config.has_value(), accepted);
    if (!accepted) {
        QVERIFY2(parsed.error.contains(QStringLiteral("DNS is too long: its values take %1 "
                                                      "characters together, the tunnel service "
                                                      "keeps at most %2")
                                           .arg(lineLength)
                                           .arg(maxSettingLineLength)),
                 qPrintable(parsed.error));
        return;
    }
    QTemporaryDir folder; // private, as the service's state folder must be
    QVERIFY(folder.isValid());
    const TunnelRecordStore store(folder.path());
    store.prepare();
    TunnelRecord record;
    record.phase = TunnelRecord::Phase::Up;
    record.interfaceName = "zelmora_wg";
    record.killSwitch = true;
    record.settings = RunningConfig::settingLines(*parsed.config);
    store.save(record);
    const std::optional<TunnelRecord> loaded = store.load();
    QVERIFY(loaded);
    QCOMPARE(loaded->settings, record.settings);
    QVERIFY(loaded->settings.join('\n').contains(dns));
}

void TestTunnelRecord::storeRefusesARecordItCouldNotReadBack() {
    QTemporaryDir folder; // private, as the service's state folder must be
    QVERIFY(folder.isValid());
    const TunnelRecordStore store(folder.path());
    store.prepare();
    TunnelRecord record;
    record.interfaceName = "zelmora_wg";
    // The limit's worth of letters plus "DNS = " is six characters too many.
    record.settings = {"DNS = " + QString(int(maxSettingLineLength), u'a')};
    QVERIFY_THROWS_EXCEPTION(TunnelError, store.save(record));
    // The folder was empty before, so a failed save must leave neither a record nor a file behind.
    QVERIFY(!store.load());
    QVERIFY(!QFile::exists(store.path()));
}

QTEST_GUILESS_MAIN(TestTunnelRecord)
#include "test_tunnel_record.moc"
