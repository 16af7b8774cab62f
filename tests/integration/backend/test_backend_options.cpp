// The command line: values that would end up in a configuration text or on a command line
// are checked before anything starts.
#include "reference_backend.h"

#include <QTest>

class TestBackendOptions : public QObject {
    Q_OBJECT

private slots:
    void refusesUnusableValues_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("flag");
        QTest::newRow("endpoint with a second line")
            << QStringList{"--wg-endpoint", "vpn.test:51820\nPostUp = id"} << "--wg-endpoint";
        QTest::newRow("endpoint without port")
            << QStringList{"--wg-endpoint", "vpn.test"} << "--wg-endpoint";
        QTest::newRow("endpoint port out of range")
            << QStringList{"--wg-endpoint", "vpn.test:70000"} << "--wg-endpoint";
        QTest::newRow("allowed IPs with a second line")
            << QStringList{"--wg-allowed-ips", "0.0.0.0/0\nDNS = 1.1.1.1"} << "--wg-allowed-ips";
        QTest::newRow("allowed IPs without prefix")
            << QStringList{"--wg-allowed-ips", "10.0.0.1"} << "--wg-allowed-ips";
        QTest::newRow("DNS that is not an address")
            << QStringList{"--wg-dns", "resolver.test"} << "--wg-dns";
        QTest::newRow("subnet too small for a client")
            << QStringList{"--wg-subnet", "10.0.0.0/31"} << "--wg-subnet";
        QTest::newRow("IPv6 subnet") << QStringList{"--wg-subnet", "fd00::/64"} << "--wg-subnet";
        QTest::newRow("interface name like an option")
            << QStringList{"--wg-interface", "-h"} << "--wg-interface";
        QTest::newRow("interface name too long")
            << QStringList{"--wg-interface", "abcdefghijklmnop"} << "--wg-interface";
        QTest::newRow("zero access lifetime") << QStringList{"--access-ttl", "0"} << "--access-ttl";
        QTest::newRow("weak password hashing")
            << QStringList{"--kdf-iterations", "1000"} << "--kdf-iterations";
        QTest::newRow("plain-HTTP bot link")
            << QStringList{"--bot-link", "http://t.me/bot"} << "--bot-link";
        QTest::newRow("listen on a host name")
            << QStringList{"--listen", "localhost"} << "--listen";
        QTest::newRow("unknown flag") << QStringList{"--frobnicate"} << "frobnicate";
    }
    void refusesUnusableValues() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, flag);
        ReferenceBackend backend(arguments);
        QString error;
        QVERIFY(!backend.start(error));
        QVERIFY2(error.contains(flag), qPrintable(error));
        QVERIFY2(!error.contains("listening"), qPrintable(error));
    }

    void refusesAMalformedSeed_data() {
        QTest::addColumn<QJsonObject>("seed");
        QTest::addColumn<QString>("fragment");
        QTest::newRow("server endpoint with a second line")
            << QJsonObject{{"servers", QJsonArray{QJsonObject{{"code", "s1"},
                                                              {"endpoint", "a:1\nPostUp = id"}}}}}
            << "endpoint";
        QTest::newRow("server code with a slash")
            << QJsonObject{{"servers", QJsonArray{QJsonObject{{"code", "a/b"}}}}} << "server code";
        QTest::newRow("account without password")
            << QJsonObject{{"accounts", QJsonArray{QJsonObject{{"username", "u1"}}}}} << "password";
        QTest::newRow("unknown tier")
            << QJsonObject{{"accounts",
                            QJsonArray{QJsonObject{
                                {"username", "u1"}, {"password", "p"}, {"tier", "gold"}}}}}
            << "tier";
        QTest::newRow("premium end that is not a time")
            << QJsonObject{{"accounts",
                            QJsonArray{QJsonObject{
                                {"username", "u1"}, {"password", "p"}, {"premium_until", "soon"}}}}}
            << "premium_until";
        QTest::newRow("mobile config flag as text")
            << QJsonObject{{"mobile_config", QJsonObject{{"is_active", "yes"}}}} << "is_active";
    }
    void refusesAMalformedSeed() {
        QFETCH(QJsonObject, seed);
        QFETCH(QString, fragment);
        ReferenceBackend backend({}, seed);
        QString error;
        QVERIFY(!backend.start(error));
        QVERIFY2(error.contains(fragment), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestBackendOptions)
#include "test_backend_options.moc"
