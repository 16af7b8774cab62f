// The command line: values that would end up in a configuration text or on a command line
// are checked before anything starts.
#include "reference_backend.h"

#include <QHostAddress>
#include <QJsonDocument>
#include <QTest>

// Each data row builds its own ReferenceBackend. A refused configuration has to show up as start()
// returning false with a text in error. An accepted one is judged by what the running backend then
// answers over HTTP or prints.
class TestBackendOptions : public QObject {
    Q_OBJECT

private slots:
    // The flag column is not input. It is the text that the error must contain, so a row passes
    // only if the refusal points at the option that caused it and not at some other problem.
    void refusesUnusableValues_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("flag");
        // The part before the line break has the usual host:port form, so the row turns on the
        // newline. Copied into a configuration text, the rest would stand on a line of its own and
        // read as a further setting.
        QTest::newRow("endpoint with a second line")
            << QStringList{"--wg-endpoint", "vpn.test:51820\nPostUp = id"} << "--wg-endpoint";
        QTest::newRow("endpoint without port")
            << QStringList{"--wg-endpoint", "vpn.test"} << "--wg-endpoint";
        // Port numbers are 16 bits wide, so 65535 is the highest one and 70000 cannot be used.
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
        QTest::newRow("IPv4 network as the IPv6 one")
            << QStringList{"--wg-subnet6", "10.0.0.0/8"} << "--wg-subnet6";
        // Two values that conflict only with each other: a /120 leaves 8 bits, or 256 addresses,
        // while the /16 leaves 16 bits, or 65536. The error has to name the IPv6 flag, although
        // both were given.
        QTest::newRow("IPv6 network smaller than the IPv4 one")
            << QStringList{"--wg-subnet6", "fd00::/120", "--wg-subnet", "10.0.0.0/16"}
            << "--wg-subnet6";
        // On a command line a tool would take this name for one of its own options.
        QTest::newRow("interface name like an option")
            << QStringList{"--wg-interface", "-h"} << "--wg-interface";
        // The name has 16 characters, one more than the 15 that Linux allows for a network
        // interface.
        QTest::newRow("interface name too long")
            << QStringList{"--wg-interface", "abcdefghijklmnop"} << "--wg-interface";
        QTest::newRow("zero access lifetime") << QStringList{"--access-ttl", "0"} << "--access-ttl";
        QTest::newRow("weak password hashing")
            << QStringList{"--kdf-iterations", "1000"} << "--kdf-iterations";
        QTest::newRow("plain-HTTP bot link")
            << QStringList{"--bot-link", "http://t.me/bot"} << "--bot-link";
        QTest::newRow("listen on a host name")
            << QStringList{"--listen", "localhost"} << "--listen";
        // The expected text leaves out the dashes, so the row does not depend on whether the
        // message repeats them.
        QTest::newRow("unknown flag") << QStringList{"--frobnicate"} << "frobnicate";
    }
    void refusesUnusableValues() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, flag);
        ReferenceBackend backend(arguments);
        QString error;
        QVERIFY(!backend.start(error));
        QVERIFY2(error.contains(flag), qPrintable(error));
        // The value has to be rejected before the backend gets as far as listening, so that word
        // may not turn up in the error text.
        QVERIFY2(!error.contains("listening"), qPrintable(error));
    }

    // What a backend started without flags hands out, and the flags that give the older,
    // narrower behaviour back.
    void defaults_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("allowedIps");
        QTest::addColumn<bool>("ipv6");
        QTest::addColumn<QString>("dns");
        QTest::addColumn<int>("botStatus");
        QTest::newRow("no flags") << QStringList{} << "0.0.0.0/0, ::/0" << true << "" << 404;
        // The value "none" for --wg-subnet6 stands for no IPv6 network at all. The key then has a
        // single address, which is why the ipv6 column is false here.
        QTest::newRow("IPv4 only, DNS, bot stand-in")
            << QStringList{"--wg-allowed-ips", "0.0.0.0/0", "--wg-subnet6", "none",
                           "--wg-dns",         "10.66.0.1", "--dev-bot"}
            << "0.0.0.0/0" << false << "10.66.0.1" << 200;
        QTest::newRow("own IPv6 network") << QStringList{"--wg-subnet6", "fd12:3456:789a:1::/64"}
                                          << "0.0.0.0/0, ::/0" << true << "" << 404;
    }
    void defaults() {
        QFETCH(QStringList, arguments);
        QFETCH(QString, allowedIps);
        QFETCH(bool, ipv6);
        QFETCH(QString, dns);
        QFETCH(int, botStatus);
        // The key request below needs an existing server code and an account that can sign in. The
        // account names no tier, and the server is marked as free.
        ReferenceBackend backend(
            arguments,
            {{"servers", QJsonArray{QJsonObject{{"code", "s1"}, {"is_free_server", true}}}},
             {"accounts", QJsonArray{QJsonObject{{"username", "u1"}, {"password", "Passw0rd!"}}}}});
        QString error;
        QVERIFY2(backend.start(error), qPrintable(error));
        const QString token = backend.login("u1", "Passw0rd!").value("access_token").toString();
        const auto key = backend.put("/me/keys/s1/wireguard", token);
        QCOMPARE(key.status, 200);
        QMap<QString, QString> config;
        // Reads the configuration text into a map. Each line is cut at its first '=' only, so a
        // value that contains '=' itself, such as a padded base64 key, stays whole. Lines without
        // '=', such as section headings, are skipped. All sections share the one map, so a
        // repeated name keeps its last value.
        for (const QString& line : key.data().value("config_text").toString().split(u'\n')) {
            if (const qsizetype eq = line.indexOf(u'='); eq > 0)
                config.insert(line.left(eq).trimmed(), line.mid(eq + 1).trimmed());
        }
        QCOMPARE(config.value("AllowedIPs"), allowedIps);
        // A missing DNS line gives a null QString, which compares equal to the empty text in the
        // rows without --wg-dns.
        QCOMPARE(config.value("DNS"), dns);
        // The IPv4 address comes first and must match the address field of the same answer. With
        // IPv6 on, a second entry follows after ", ".
        const QStringList addresses = config.value("Address").split(", ");
        QCOMPARE(addresses.value(0), key.data().value("address").toString());
        QCOMPARE(addresses.size(), ipv6 ? 2 : 1);
        // With a network given on the command line the client's address is known exactly: the
        // first key gets ::2 as a single-address /128. Without one, only membership in fd00::/8 is
        // checked. There section() cuts off the prefix length first, because QHostAddress parses
        // plain addresses.
        if (arguments.contains("--wg-subnet6") && ipv6)
            QCOMPARE(addresses.value(1), QString("fd12:3456:789a:1::2/128"));
        else if (ipv6)
            QVERIFY(QHostAddress(addresses.value(1).section(u'/', 0, 0))
                        .isInSubnet(QHostAddress("fd00::"), 8));

        // The status tells whether the bot route exists: 200 in the row with --dev-bot, 404 in the
        // others.
        const auto bot = backend.post("//dev/bot/register-link", {});
        QCOMPARE(bot.status, botStatus);
    }

    // The demo seed's accounts come as one JSON line on stdout; each signs in with the password
    // it names and has the tier it names.
    void printsTheDemoAccountsAsJson() {
        ReferenceBackend backend({"--seed-demo"});
        QString error;
        QVERIFY2(backend.start(error), qPrintable(error));
        QJsonArray accounts;
        // Lines that are not JSON parse to an empty object and fall through, so ordinary log
        // output around the account line does no harm.
        for (const QString& line : backend.output().split(u'\n')) {
            const QJsonObject object = QJsonDocument::fromJson(line.toUtf8()).object();
            if (object.contains("demo_accounts"))
                accounts = object.value("demo_accounts").toArray();
        }
        QStringList names;
        for (const QJsonValue& value : accounts) {
            const QJsonObject account = value.toObject();
            const QString name = account.value("username").toString();
            const QString password = account.value("password").toString();
            names << name;
            QVERIFY2(password.size() >= 12, qPrintable(name));
            QCOMPARE(backend.output().count(password), 1); // in that line, nowhere else
            const QString token = backend.login(name, password).value("access_token").toString();
            QVERIFY2(!token.isEmpty(), qPrintable(name));
            // The tier is read back through the API with the account's own token, so the printed
            // line is compared with what the backend really applies.
            const QJsonObject me = backend.get("/me", token).data();
            QCOMPARE(me.value("tier").toString(), account.value("tier").toString());
        }
        // This also catches an empty list: without any account the loop above would not run and
        // could not fail.
        QCOMPARE(names, QStringList({"demo_free", "demo_premium"}));
    }

    // The fragment column names the field the error must mention. It is matched as a part of the
    // message, so the wording around it may change.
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
        // The account is otherwise complete, with name and password, so that the refusal can be
        // put down to the time value.
        QTest::newRow("premium end that is not a time")
            << QJsonObject{{"accounts",
                            QJsonArray{QJsonObject{
                                {"username", "u1"}, {"password", "p"}, {"premium_until", "soon"}}}}}
            << "premium_until";
        // A JSON string is expected to be refused here and not converted to a boolean.
        QTest::newRow("mobile config flag as text")
            << QJsonObject{{"mobile_config", QJsonObject{{"is_active", "yes"}}}} << "is_active";
    }
    void refusesAMalformedSeed() {
        QFETCH(QJsonObject, seed);
        QFETCH(QString, fragment);
        // The argument list is empty, so the seed is the only thing that can make start() fail.
        ReferenceBackend backend({}, seed);
        QString error;
        QVERIFY(!backend.start(error));
        QVERIFY2(error.contains(fragment), qPrintable(error));
    }
};

QTEST_GUILESS_MAIN(TestBackendOptions)
#include "test_backend_options.moc"
