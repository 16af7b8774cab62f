/*
 * Exercises DnsChoice at two levels: single entries are judged and put into canonical form, and
 * whole lists are stored and read back through the preferences. The table test compares the
 * reported problem and the canonical text for the same entry, so the two answers have to agree.
 * The storage tests share one preferences file, which is removed before each test and data row.
 * They reopen the store for the steps, and one of them also reads the list through
 * ServerPreferences, so both readers have to see the same servers.
 */
#include "platform/preferences_store.h"
#include "services/dns_choice.h"
#include "services/server_preferences.h"
#include "task_runner.h"

#include <QDir>
#include <QFile>
#include <QSettings>
#include <QTest>

// Lets the entry table have a column whose value is either a problem or nothing.
Q_DECLARE_METATYPE(std::optional<DnsChoice::Problem>)

// The user's DNS servers: which entries are servers, and what the preferences keep of them.
// Runs in the temporary HOME and XDG_CONFIG_HOME that tests/support/isolated provides.
class TestDnsChoice : public QObject {
    Q_OBJECT
private slots:
    // The tests delete and rewrite the preferences file, so a run against a real home directory
    // would lose the user's settings. The home directory must therefore lie under the temporary
    // directory.
    void initTestCase() {
        QVERIFY2(QDir::homePath().startsWith(QDir::tempPath()),
                 "must run through tests/support/isolated");
    }

    // Runs before each data row too, so a value stored by one row can't reach the next. The result
    // is ignored because the file need not exist yet.
    void init() { QFile::remove(PreferencesStore::open()->fileName()); }

    void entries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("canonical"); // empty: not a server
        QTest::addColumn<std::optional<DnsChoice::Problem>>("problem");
        using P = DnsChoice::Problem;
        // An empty optional stands for "no problem" in the rows that are accepted.
        const std::optional<P> fine;
        QTest::newRow("IPv4") << "1.1.1.1"
                              << "1.1.1.1" << fine;
        QTest::newRow("IPv4 with spaces") << "  9.9.9.9 "
                                          << "9.9.9.9" << fine;
        QTest::newRow("private IPv4") << "192.168.1.1"
                                      << "192.168.1.1" << fine;
        QTest::newRow("IPv6 shortened") << "2606:4700:4700::1111"
                                        << "2606:4700:4700::1111" << fine;
        // The canonical form is lower case, drops leading zeros and folds the run of zero groups:
        // 0DB8 becomes db8, the five 0000 groups become "::" and 0053 becomes 53.
        QTest::newRow("IPv6 written out, upper case") << "2001:0DB8:0000:0000:0000:0000:0000:0053"
                                                      << "2001:db8::53" << fine;
        QTest::newRow("IPv6 loopback") << "::1"
                                       << "::1" << fine;
        QTest::newRow("empty") << ""
                               << "" << std::optional(P::notAnAddress);
        QTest::newRow("a name") << "dns.google"
                                << "" << std::optional(P::notAnAddress);
        QTest::newRow("IPv4 short form") << "1.1"
                                         << "" << std::optional(P::notAnAddress);
        QTest::newRow("IPv4 part over 255") << "1.1.1.256"
                                            << "" << std::optional(P::notAnAddress);
        // Read as octal, 010 is 8, and read as decimal it is 10, so one text could name two hosts.
        // It is refused instead of being read either way.
        QTest::newRow("IPv4 leading zero") << "010.0.0.1"
                                           << "" << std::optional(P::notAnAddress);
        QTest::newRow("IPv4 with a port") << "1.1.1.1:53"
                                          << "" << std::optional(P::notAnAddress);
        QTest::newRow("IPv6 with a zone") << "fe80::1%eth0"
                                          << "" << std::optional(P::notAnAddress);
        QTest::newRow("IPv6 in brackets") << "[2001:db8::1]"
                                          << "" << std::optional(P::notAnAddress);
        QTest::newRow("IPv6 two gaps") << "2001::db8::1"
                                       << "" << std::optional(P::notAnAddress);
        // These characters count as digits in Unicode, so a check that accepts any digit character
        // would let them through.
        QTest::newRow("Arabic digits") << "١.١.١.١"
                                       << "" << std::optional(P::notAnAddress);
        QTest::newRow("two addresses") << "1.1.1.1 8.8.8.8"
                                       << "" << std::optional(P::notAnAddress);
        // From here on the entries are well-formed addresses that can't belong to a single server,
        // which is reported as a different problem from bad syntax.
        QTest::newRow("IPv4 unspecified") << "0.0.0.0"
                                          << "" << std::optional(P::notAServer);
        QTest::newRow("IPv6 unspecified") << "::"
                                          << "" << std::optional(P::notAServer);
        QTest::newRow("broadcast") << "255.255.255.255"
                                   << "" << std::optional(P::notAServer);
        QTest::newRow("IPv4 multicast") << "224.0.0.251"
                                        << "" << std::optional(P::notAServer);
        QTest::newRow("IPv6 multicast") << "ff02::fb"
                                        << "" << std::optional(P::notAServer);
    }
    void entries() {
        QFETCH(QString, entry);
        QFETCH(QString, canonical);
        QFETCH(std::optional<DnsChoice::Problem>, problem);
        QCOMPARE(DnsChoice::problemWith(entry), problem);
        // A rejected entry has no canonical form; the missing value is compared as an empty
        // string, which is what the table holds for such rows.
        QCOMPARE(DnsChoice::canonical(entry).value_or(QString()), canonical);
    }

    // Kept across a restart in the preferences file, read back as the connection reads it.
    void storedChoiceSurvivesARestart() {
        // The second entry has a space on each side, and the stored text checked below has none,
        // so entries are put into canonical form on the way in.
        DnsChoice(PreferencesStore::open()).setServers({"1.1.1.1", " 2606:4700:4700::1111 "});
        QSettings onDisk(PreferencesStore::open()->fileName(), QSettings::IniFormat);
        // The list is kept as one string with commas. A value that came back as a list of two
        // would give an empty toString and fail here.
        QCOMPARE(onDisk.value("dns_servers").toString(), "1.1.1.1,2606:4700:4700::1111");

        const QStringList expected{"1.1.1.1", "2606:4700:4700::1111"};
        QCOMPARE(DnsChoice(PreferencesStore::open()).servers(), expected);
        ServerPreferences preferences(PreferencesStore::open());
        QCOMPARE(runTask(preferences.readDnsServers()), expected);

        // Back to the server's own: nothing is left stored.
        DnsChoice(PreferencesStore::open()).setServers({});
        // Setting an empty list removes the key; it does not store an empty string.
        QVERIFY(!PreferencesStore::open()->readText("dns_servers"));
        // The same ServerPreferences object read two servers above, so this also shows that it
        // does not hold on to an earlier answer.
        QCOMPARE(runTask(preferences.readDnsServers()), QStringList());
    }

    // A damaged value never sends queries anywhere unexpected: it reads as the server's own.
    void damagedValueIsTheServersOwn_data() {
        QTest::addColumn<QString>("stored");
        QTest::newRow("one entry not an address") << "1.1.1.1,dns.google";
        // A list that is too long is dropped whole, not cut down to its first servers.
        QTest::newRow("four servers") << "1.1.1.1,1.0.0.1,8.8.8.8,8.8.4.4";
        QTest::newRow("a server twice") << "1.1.1.1,1.1.1.1";
        QTest::newRow("empty") << "";
        QTest::newRow("empty entry") << "1.1.1.1,,8.8.8.8";
    }
    void damagedValueIsTheServersOwn() {
        QFETCH(QString, stored);
        // Written straight to the store, since the point is a value that did not come from
        // setServers.
        PreferencesStore::open()->writeText("dns_servers", stored);
        QCOMPARE(DnsChoice(PreferencesStore::open()).servers(), QStringList());
    }
};

QTEST_GUILESS_MAIN(TestDnsChoice)
#include "test_dns_choice.moc"
