// Profile, catalogue and WireGuard keys.
#include "reference_backend.h"

#include <QDateTime>
#include <QHostAddress>
#include <QProcess>
#include <QStandardPaths>
#include <QTest>

namespace {
const QString kPassword = QStringLiteral("Passw0rd!");
const QString kEndpoint = QStringLiteral("vpn.example.test:51820");
const QString kAllowedIps = QStringLiteral("0.0.0.0/0, ::/0");

// When the subscription of "ending_user" runs out, some seconds into the run: far enough for the
// backend to start and hash the seeded accounts on a loaded machine under the sanitizers first.
const QDateTime kPremiumEnd = QDateTime::currentDateTimeUtc().addSecs(20);

QString inDays(int days) {
    return QDateTime::currentDateTimeUtc().addDays(days).toString(Qt::ISODate);
}

// Without the last argument premiumUntil is a default QJsonValue, which is null and not undefined,
// so the record carries premium_until as null: a subscription without an end. Just an explicit
// Undefined leaves the member out.
QJsonObject account(const char* username, const char* tier, const QJsonValue& premiumUntil = {}) {
    QJsonObject object{{"username", username}, {"password", kPassword}, {"tier", tier}};
    if (!premiumUntil.isUndefined())
        object.insert("premium_until", premiumUntil);
    return object;
}

QJsonObject server(const char* code, bool free, int order, QJsonObject extra = {}) {
    QJsonObject object{{"code", code},
                       {"name", QString(code).toUpper()},
                       {"location", "Somewhere"},
                       {"country_code", "de"},
                       {"description", "test server"},
                       {"is_free_server", free},
                       {"supports_wireguard", true},
                       {"sort_order", order}};
    // Runs after the defaults, and insert() replaces an existing key, so extra overrides as well
    // as adds. For ovpn-1 supports_wireguard turns from true to false and supports_openvpn is new.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        object.insert(it.key(), it.value());
    return object;
}

// Each server stands for a case the tests need. The accounts are kept apart because keys pile up
// during the run: with two keys per account and one place on full-1, sharing keys_user, full_a or
// full_b with other tests would upset the counts.
QJsonObject seed() {
    return {{"servers",
             QJsonArray{server("free-1", true, 1), server("free-2", true, 2),
                        server("paid-1", false, 3, {{"endpoint", "paid1.example.test:51999"}}),
                        server("ovpn-1", true, 4,
                               {{"supports_wireguard", false}, {"supports_openvpn", true}}),
                        server("offline-1", true, 5, {{"is_online", false}}),
                        server("full-1", true, 6, {{"max_peers", 1}}),
                        server("hidden-1", true, 7, {{"is_listed", false}})}},
            {"accounts",
             QJsonArray{
                 account("free_user", "free"), account("premium_user", "premium", inDays(30)),
                 account("lapsed_user", "premium", inDays(-1)), account("lifetime_user", "premium"),
                 account("keys_user", "premium"), account("full_a", "free"),
                 account("full_b", "free"), account("other_user", "free"),
                 account("ending_user", "premium", kPremiumEnd.toString(Qt::ISODate))}}};
}

// The wg-quick text as section -> key -> value.
QMap<QString, QMap<QString, QString>> parseConfig(const QString& text) {
    // Section names keep their brackets, so callers ask for "[Peer]". Lines split at the first =,
    // which leaves the padding of a base64 value whole: "PrivateKey = abc=" gives "abc=". Lines
    // without = are skipped, and a repeated key keeps its last value.
    QMap<QString, QMap<QString, QString>> sections;
    QString section;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.startsWith(u'['))
            section = line;
        else if (const qsizetype eq = line.indexOf(u'='); eq > 0)
            sections[section][line.left(eq).trimmed()] = line.mid(eq + 1).trimmed();
    }
    return sections;
}

// Keeps the order of the list, so a comparison checks the sorting along with the content.
QStringList codes(const QJsonArray& list) {
    QStringList result;
    for (const QJsonValue& entry : list)
        result << entry.toObject().value("code").toString();
    return result;
}
} // namespace

// One backend with one set of data serves all tests but exhaustedAddressPoolRefuses(), and QTest
// runs the slots in the order they are declared. Later tests rely on keys made by earlier ones, so
// moving, adding or skipping a test can change the counts others expect. The two slots for the
// ending subscription stand far apart to let it run out, and the log check comes last because it
// covers everything before it.
class TestBackendCatalogue : public QObject {
    Q_OBJECT

    ReferenceBackend _backend{{"--max-keys", "2", "--wg-endpoint", kEndpoint, "--wg-allowed-ips",
                               kAllowedIps, "--wg-subnet", "10.77.0.0/24", "--wg-dns", "10.77.0.1"},
                              seed()};
    QStringList _secretsSeen;

    // Logs in again on every call, so each request gets a fresh token. A failed login only warns;
    // the caller then goes on with an empty token, and the warning tells why its own check fails.
    QString _token(const QString& username) {
        const QString token = _backend.login(username, kPassword).value("access_token").toString();
        if (token.isEmpty())
            qWarning("login of %s failed", qPrintable(username));
        return token;
    }
    ReferenceBackend::Reply _provision(const QString& username, const QString& code,
                                       const QString& protocol = "wireguard") {
        const auto reply = _backend.put("/me/keys/" + code + "/" + protocol, _token(username));
        // A refused request has no config_text, which parses to an empty map; operator[] on the
        // const map then gives empty strings, and those join the list too.
        const auto config = parseConfig(reply.data().value("config_text").toString());
        _secretsSeen << config["[Interface]"]["PrivateKey"] << config["[Peer]"]["PresharedKey"];
        return reply;
    }

private slots:
    void initTestCase() {
        QString error;
        QVERIFY2(_backend.start(error), qPrintable(error));
    }

    // Has to come first, while the subscription still runs: the check against kPremiumEnd stops
    // the test if starting the backend took too long. The two keys, one paid and one free, are
    // what endedSubscriptionLosesPaidKey() looks at again.
    void endingSubscriptionStartsWithPaidKey() {
        QVERIFY(QDateTime::currentDateTimeUtc() < kPremiumEnd);
        QCOMPARE(_provision("ending_user", "paid-1").status, 200);
        QCOMPARE(_provision("ending_user", "free-1").status, 200);
    }

    void profile_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("tier");
        QTest::addColumn<bool>("hasEnd");
        QTest::newRow("free") << "free_user"
                              << "free" << false;
        QTest::newRow("premium with end") << "premium_user"
                                          << "premium" << true;
        // The tier stays premium after the end has passed, so the tier alone does not tell whether
        // the account may use paid servers; provisioning() expects a refusal for this same
        // account.
        QTest::newRow("lapsed premium") << "lapsed_user"
                                        << "premium" << true;
        QTest::newRow("premium without end") << "lifetime_user"
                                             << "premium" << false;
    }
    void profile() {
        QFETCH(QString, username);
        QFETCH(QString, tier);
        QFETCH(bool, hasEnd);
        const auto reply = _backend.get("/me", _token(username));
        QCOMPARE(reply.status, 200);
        const QJsonObject me = reply.data();
        QVERIFY(me.value("id").isDouble() && me.value("id").toInt() > 0);
        QCOMPARE(me.value("username").toString(), username);
        QCOMPARE(me.value("tier").toString(), tier);
        QCOMPARE(me.value("premium_until").isString(), hasEnd);
        if (hasEnd)
            QVERIFY(
                QDateTime::fromString(me.value("premium_until").toString(), Qt::ISODate).isValid());
        QVERIFY(me.contains("expires_at") && me.contains("preferred_protocol"));
    }

    void catalogue_data() {
        QTest::addColumn<QString>("query");
        QTest::addColumn<QStringList>("expected");
        // Servers that are offline or full are listed; hidden-1 is in none of the three lists, and
        // the others come by sort_order. Without a filter that makes six of the seven seeded
        // servers.
        QTest::newRow("wireguard")
            << "?protocol=wireguard"
            << QStringList{"free-1", "free-2", "paid-1", "offline-1", "full-1"};
        QTest::newRow("openvpn") << "?protocol=openvpn" << QStringList{"ovpn-1"};
        QTest::newRow("any protocol")
            << "" << QStringList{"free-1", "free-2", "paid-1", "ovpn-1", "offline-1", "full-1"};
    }
    void catalogue() {
        QFETCH(QString, query);
        QFETCH(QStringList, expected);
        // Free accounts see the paid servers too; the client shows them locked.
        for (const char* user : {"free_user", "premium_user"}) {
            const auto reply = _backend.get("/me/servers" + query, _token(user));
            QCOMPARE(reply.status, 200);
            QCOMPARE(codes(reply.dataList()), expected);
        }
    }

    void catalogueEntryShape() {
        const auto list =
            _backend.get("/me/servers?protocol=wireguard", _token("free_user")).dataList();
        const QJsonObject paid = list.at(2).toObject();
        QCOMPARE(paid.value("code").toString(), QString("paid-1"));
        QCOMPARE(paid.value("name").toString(), QString("PAID-1"));
        QCOMPARE(paid.value("location").toString(), QString("Somewhere"));
        // Seeded as "de"; the backend hands it out in capitals.
        QCOMPARE(paid.value("country_code").toString(), QString("DE"));
        QCOMPARE(paid.value("description").toString(), QString("test server"));
        // Compared as a QJsonValue, because toBool() would give false for a missing member as
        // well.
        QCOMPARE(paid.value("is_free_server"), QJsonValue(false));
        QCOMPARE(paid.value("supports_wireguard"), QJsonValue(true));
        QCOMPARE(paid.value("supports_openvpn"), QJsonValue(false));
        QCOMPARE(list.at(0).toObject().value("is_free_server"), QJsonValue(true));
    }

    void catalogueRefusesUnknownProtocol() {
        const auto reply = _backend.get("/me/servers?protocol=ipsec", _token("free_user"));
        // A bad query value is a validation error, 422, whereas the same unknown protocol in the
        // path of a key request gives 400 PROTOCOL_INVALID.
        QCOMPARE(reply.status, 422);
        QCOMPARE(reply.errorCode(), QString("VALIDATION_ERROR"));
        QVERIFY(reply.fieldErrors().contains("protocol"));
    }

    void provisioning_data() {
        QTest::addColumn<QString>("username");
        QTest::addColumn<QString>("code");
        QTest::addColumn<QString>("protocol");
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("errorCode");
        // Keys made by the successful rows stay for the tests below: free_user keeps one for
        // free-1, premium_user one for paid-1.
        QTest::newRow("free account, free server") << "free_user"
                                                   << "free-1"
                                                   << "wireguard" << 200 << "";
        QTest::newRow("free account, paid server") << "free_user"
                                                   << "paid-1"
                                                   << "wireguard" << 403 << "SERVER_NOT_ENTITLED";
        QTest::newRow("lapsed premium, paid server") << "lapsed_user"
                                                     << "paid-1"
                                                     << "wireguard" << 403 << "SERVER_NOT_ENTITLED";
        QTest::newRow("premium, paid server") << "premium_user"
                                              << "paid-1"
                                              << "wireguard" << 200 << "";
        QTest::newRow("premium without end, paid server") << "lifetime_user"
                                                          << "paid-1"
                                                          << "wireguard" << 200 << "";
        QTest::newRow("unknown server") << "premium_user"
                                        << "nowhere-9"
                                        << "wireguard" << 404 << "SERVER_NOT_FOUND";
        // Answered just like a server that does not exist, so the reply does not reveal the hidden
        // one.
        QTest::newRow("unlisted server") << "premium_user"
                                         << "hidden-1"
                                         << "wireguard" << 404 << "SERVER_NOT_FOUND";
        QTest::newRow("server without WireGuard")
            << "premium_user"
            << "ovpn-1"
            << "wireguard" << 409 << "PROTOCOL_NOT_SUPPORTED_BY_SERVER";
        QTest::newRow("offline server") << "premium_user"
                                        << "offline-1"
                                        << "wireguard" << 409 << "SERVER_OFFLINE";
        // ovpn-1 does offer OpenVPN, yet the key is refused: with 400 here, and with 409 but the
        // same error code where the server lacks WireGuard.
        QTest::newRow("OpenVPN key") << "premium_user"
                                     << "ovpn-1"
                                     << "openvpn" << 400 << "PROTOCOL_NOT_SUPPORTED_BY_SERVER";
        QTest::newRow("unknown protocol") << "premium_user"
                                          << "free-1"
                                          << "ipsec" << 400 << "PROTOCOL_INVALID";
    }
    void provisioning() {
        QFETCH(QString, username);
        QFETCH(QString, code);
        QFETCH(QString, protocol);
        QFETCH(int, status);
        QFETCH(QString, errorCode);
        const auto reply = _provision(username, code, protocol);
        QCOMPARE(reply.status, status);
        QCOMPARE(reply.envelope.value("code").toInt(), status);
        QCOMPARE(reply.errorCode(), errorCode);
        if (status == 200)
            QCOMPARE(reply.data().value("server_code").toString(), code);
    }

    void keyCarriesACompleteConfiguration() {
        const auto reply = _provision("premium_user", "free-2");
        QCOMPARE(reply.status, 200);
        const QJsonObject key = reply.data();
        QCOMPARE(key.value("protocol").toString(), QString("wireguard"));
        QCOMPARE(key.value("name").toString(), QString("FREE-2"));
        QCOMPARE(key.value("revocation_pending"), QJsonValue(false));
        QVERIFY(QDateTime::fromString(key.value("created_at").toString(), Qt::ISODate).isValid());
        QVERIFY(QDateTime::fromString(key.value("expires_at").toString(), Qt::ISODate) >
                QDateTime::currentDateTimeUtc().addDays(29));

        const auto config = parseConfig(key.value("config_text").toString());
        const auto [network, length] = QHostAddress::parseSubnet("10.77.0.0/24");
        const QStringList addresses = config["[Interface]"]["Address"].split(", ");
        QCOMPARE(addresses.size(), 2);
        const QString address = addresses.at(0);
        QVERIFY2(address.endsWith("/32"), qPrintable(address));
        // chopped(3) takes off "/32", and chopped(4) below takes off "/128", as QHostAddress reads
        // a bare address.
        QVERIFY(QHostAddress(address.chopped(3)).isInSubnet(network, length));
        QVERIFY(address != "10.77.0.1/32"); // the server's own tunnel address
        QCOMPARE(address, key.value("address").toString());
        // The IPv6 address is a unique local one with the same host number.
        const QString address6 = addresses.at(1);
        QVERIFY2(address6.endsWith("/128"), qPrintable(address6));
        const QHostAddress twin(address6.chopped(4));
        QVERIFY(twin.isInSubnet(QHostAddress("fd00::"), 8));
        QCOMPARE(twin.toIPv6Address()[15],
                 quint8(QHostAddress(address.chopped(3)).toIPv4Address()));
        QCOMPARE(config["[Interface]"]["DNS"], QString("10.77.0.1"));
        QCOMPARE(config["[Peer]"]["AllowedIPs"], kAllowedIps);
        QCOMPARE(config["[Peer]"]["Endpoint"], kEndpoint);
        // 32 key bytes in base64 take 44 characters: 11 groups of 4, the last one padded.
        QCOMPARE(config["[Peer]"]["PresharedKey"].size(), 44);
        QCOMPARE(config["[Peer]"]["PublicKey"].size(), 44);
        // A server with an endpoint of its own hands out that one.
        const auto paid = _backend.get("/me/keys", _token("premium_user")).dataList();
        for (const QJsonValue& entry : paid) {
            if (entry.toObject().value("server_code").toString() == u"paid-1")
                QCOMPARE(
                    parseConfig(
                        entry.toObject().value("config_text").toString())["[Peer]"]["Endpoint"],
                    QString("paid1.example.test:51999"));
        }

        // The private key is a real X25519 key whose public half the server knows.
        const QString wg = QStandardPaths::findExecutable("wg");
        // QSKIP leaves the function here, so on a machine without wg the checks above have still
        // run.
        if (wg.isEmpty())
            QSKIP("wg (wireguard-tools) is not installed");
        QProcess pubkey;
        pubkey.start(wg, {"pubkey"});
        pubkey.write(config["[Interface]"]["PrivateKey"].toLatin1() + "\n");
        // wg pubkey reads its input to the end, so the channel is closed after the key; otherwise
        // both sides would wait until the time-out.
        pubkey.closeWriteChannel();
        QVERIFY(pubkey.waitForFinished(10000));
        QCOMPARE(QString::fromLatin1(pubkey.readAllStandardOutput()).trimmed(),
                 key.value("public_key").toString());
    }

    void keysAreListedPerAccount() {
        QCOMPARE(_provision("other_user", "free-1").status, 200);
        const auto mine = _backend.get("/me/keys", _token("other_user"));
        QCOMPARE(mine.status, 200);
        QCOMPARE(mine.dataList().size(), 1);
        const QJsonObject key = mine.dataList().at(0).toObject();
        QCOMPARE(key.value("server_code").toString(), QString("free-1"));
        QVERIFY(!key.value("config_text").toString().isEmpty());
        // Each account's key has its own address and key pair.
        const auto theirs = _backend.get("/me/keys", _token("free_user")).dataList();
        QCOMPARE(theirs.size(), 1);
        QVERIFY(theirs.at(0).toObject().value("address") != key.value("address"));
        QVERIFY(theirs.at(0).toObject().value("public_key") != key.value("public_key"));
    }

    // The key pair is new but the address stays, and the list does not grow: the second request
    // takes the place of the first.
    void provisioningAgainReplacesTheKey() {
        const QJsonObject first = _provision("free_user", "free-1").data();
        const QJsonObject second = _provision("free_user", "free-1").data();
        QVERIFY(second.value("public_key") != first.value("public_key"));
        QCOMPARE(second.value("address"), first.value("address"));
        const auto list = _backend.get("/me/keys", _token("free_user")).dataList();
        QCOMPARE(list.size(), 1);
        QCOMPARE(list.at(0).toObject().value("public_key"), second.value("public_key"));
    }

    // The option --max-keys 2 sets the limit. keys_user is premium, so paid-1 is refused for the
    // count and not for the tier.
    void keysPerAccountAreLimited() {
        QCOMPARE(_provision("keys_user", "free-1").status, 200);
        QCOMPARE(_provision("keys_user", "free-2").status, 200);
        const auto third = _provision("keys_user", "paid-1");
        QCOMPARE(third.status, 409);
        QCOMPARE(third.errorCode(), QString("MAX_KEYS"));
        // Replacing a key the account already has stays possible.
        QCOMPARE(_provision("keys_user", "free-2").status, 200);
        QCOMPARE(_backend.get("/me/keys", _token("keys_user")).dataList().size(), 2);
    }

    // full-1 takes one peer. The last request succeeds though the server is full, since full_a
    // already holds that place.
    void fullServerRefuses() {
        QCOMPARE(_provision("full_a", "full-1").status, 200);
        const auto reply = _provision("full_b", "full-1");
        QCOMPARE(reply.status, 409);
        QCOMPARE(reply.errorCode(), QString("SERVER_FULL"));
        QCOMPARE(_provision("full_a", "full-1").status, 200);
    }

    void exhaustedAddressPoolRefuses() {
        ReferenceBackend tiny({"--wg-subnet", "10.88.0.0/30"}, seed());
        QString error;
        QVERIFY2(tiny.start(error), qPrintable(error));
        const auto first =
            tiny.put("/me/keys/free-1/wireguard",
                     tiny.login("free_user", kPassword).value("access_token").toString());
        QCOMPARE(first.status, 200);
        QCOMPARE(first.data().value("address").toString(), QString("10.88.0.2/32"));
        const auto second =
            tiny.put("/me/keys/free-1/wireguard",
                     tiny.login("other_user", kPassword).value("access_token").toString());
        QCOMPARE(second.status, 409);
        QCOMPARE(second.errorCode(), QString("SERVER_FULL"));
    }

    void endedSubscriptionLosesPaidKey() {
        // Lets the end pass in real time; when the tests before have already taken longer than
        // that, the loop does not wait at all.
        while (QDateTime::currentDateTimeUtc() <= kPremiumEnd)
            QTest::qWait(200);
        const auto keys = _backend.get("/me/keys", _token("ending_user"));
        QCOMPARE(keys.status, 200);
        QCOMPARE(keys.dataList().size(), 1);
        QCOMPARE(keys.dataList().at(0).toObject().value("server_code").toString(),
                 QString("free-1"));
        QCOMPARE(_provision("ending_user", "paid-1").errorCode(), QString("SERVER_NOT_ENTITLED"));
    }

    void keyMaterialNeverReachesTheLog() {
        const QString log = _backend.output();
        // Shows that the output was captured and holds the key requests; in an empty log the
        // search below would find nothing whatever happened.
        QVERIFY(log.contains("/wireguard"));
        // Drops what refused requests left behind: every string contains the empty one, so a
        // single one would fail the test.
        _secretsSeen.removeAll(QString());
        // Guards against a list that is nearly empty. Each successful request adds two strings, so
        // more than three of them must have been seen.
        QVERIFY(_secretsSeen.size() > 6);
        for (const QString& secret : std::as_const(_secretsSeen))
            QVERIFY2(!log.contains(secret), "key material was written to the log");
    }
};

QTEST_GUILESS_MAIN(TestBackendCatalogue)
#include "test_backend_catalogue.moc"
