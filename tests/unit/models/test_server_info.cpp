#include "bloc/servers/servers_cubit.h"
#include "models/server_info.h"
#include "utils/errors/format_exception.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

namespace {

QJsonObject object(const char* json) {
    return QJsonDocument::fromJson(json).object();
}

ServerInfo server(const QString& code, bool isFree) {
    ServerInfo info;
    info.code = code;
    info.name = code;
    info.isFree = isFree;
    return info;
}

} // namespace

class TestServerInfo : public QObject {
    Q_OBJECT
private slots:
    void readsEveryField() {
        const ServerInfo info = ServerInfo::fromJson(object(R"({
            "code": "de-1", "name": "Frankfurt", "location": "Germany", "country_code": "de",
            "description": "fast", "is_free_server": true, "supports_openvpn": false,
            "supports_wireguard": true})"));
        QCOMPARE(info.code, "de-1");
        QCOMPARE(info.name, "Frankfurt");
        QCOMPARE(info.location, "Germany");
        QCOMPARE(info.countryCode, "DE");
        QCOMPARE(info.description, "fast");
        QVERIFY(info.isFree);
        QVERIFY(!info.supportsOpenvpn);
        QVERIFY(info.supportsWireguard);
        QCOMPARE(info.toString(), "ServerInfo(de-1, Germany, free: true)");
    }

    void lenientFields_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("countryCode");
        QTest::addColumn<bool>("isFree");
        QTest::newRow("only code: name is the code") << QByteArray(R"({"code": "x"})") << "x"
                                                     << ""
                                                     << "" << false;
        QTest::newRow("null name and location")
            << QByteArray(R"({"code": "x", "name": null, "location": null})") << "x"
            << ""
            << "" << false;
        QTest::newRow("numbers become text")
            << QByteArray(R"({"code": "x", "name": 7, "location": 1.5, "country_code": 12})") << "7"
            << "1.5"
            << "12" << false;
        QTest::newRow("free only for JSON true")
            << QByteArray(R"({"code": "x", "is_free_server": "true"})") << "x"
            << ""
            << "" << false;
        QTest::newRow("free as 1 is not free")
            << QByteArray(R"({"code": "x", "is_free_server": 1})") << "x"
            << ""
            << "" << false;
    }
    void lenientFields() {
        QFETCH(QByteArray, json);
        const ServerInfo info = ServerInfo::fromJson(QJsonDocument::fromJson(json).object());
        QTEST(info.name, "name");
        QTEST(info.location, "location");
        QTEST(info.countryCode, "countryCode");
        QTEST(info.isFree, "isFree");
    }

    void missingCodeIsAFormatError_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("absent") << QByteArray(R"({"name": "a"})");
        QTest::newRow("empty") << QByteArray(R"({"code": ""})");
        QTest::newRow("number") << QByteArray(R"({"code": 5})");
        QTest::newRow("null") << QByteArray(R"({"code": null})");
    }
    void missingCodeIsAFormatError() {
        QFETCH(QByteArray, json);
        try {
            ServerInfo::fromJson(QJsonDocument::fromJson(json).object());
            QFAIL("no FormatException");
        } catch (const FormatException& e) {
            QCOMPARE(e.message(), "server code missing");
        }
    }

    void toJsonReadsBackEqual() {
        const ServerInfo info = ServerInfo::fromJson(object(R"({
            "code": "nl", "name": "Amsterdam", "location": "NL", "country_code": "nl",
            "description": "d", "is_free_server": false, "supports_openvpn": true,
            "supports_wireguard": true})"));
        const QJsonObject json = info.toJson();
        QCOMPARE(json.value("country_code"), QJsonValue("NL"));
        QVERIFY(json.value("is_free_server").isBool());
        QCOMPARE(json.size(), 8);
        QCOMPARE(ServerInfo::fromJson(json), info);
    }

    void flag_data() {
        QTest::addColumn<QString>("countryCode");
        QTest::addColumn<QString>("flag");
        QTest::newRow("lower-case letters are upper-cased") << "de"
                                                            << "🇩🇪";
        QTest::newRow("upper-case") << "IQ"
                                    << "🇮🇶";
        QTest::newRow("with a digit") << "D1"
                                      << "🌐";
        QTest::newRow("three letters") << "DEU"
                                       << "🌐";
        QTest::newRow("one letter") << "D"
                                    << "🌐";
        QTest::newRow("empty") << ""
                               << "🌐";
        QTest::newRow("non-ASCII letters") << "ÄÖ"
                                           << "🌐";
    }
    void flag() {
        QFETCH(QString, countryCode);
        QJsonObject json{{"code", "x"}, {"country_code", countryCode}};
        QTEST(ServerInfo::fromJson(json).flag(), "flag");
    }

    void pickSelected_data() {
        QTest::addColumn<QList<ServerInfo>>("servers");
        QTest::addColumn<QString>("savedCode");
        QTest::addColumn<bool>("isPremium");
        QTest::addColumn<QString>("expected"); // empty: none

        const QList<ServerInfo> paidThenFree{server("paid", false), server("free", true)};
        const QList<ServerInfo> allPaid{server("p1", false), server("p2", false)};
        QTest::newRow("saved paid, free user: first free")
            << paidThenFree << "paid" << false << "free";
        QTest::newRow("saved paid, premium user: the saved one")
            << paidThenFree << "paid" << true << "paid";
        QTest::newRow("no saved, premium, no free: first") << allPaid << "" << true << "p1";
        QTest::newRow("no saved, free user, no free: first, locked")
            << allPaid << "" << false << "p1";
        QTest::newRow("saved code of a missing server: first free")
            << paidThenFree << "gone" << true << "free";
        QTest::newRow("saved code compares exactly")
            << QList<ServerInfo>{server("a", true), server("B", true)} << "b" << false << "a";
        QTest::newRow("saved free server wins over the first free")
            << QList<ServerInfo>{server("a", true), server("b", true)} << "b" << false << "b";
        QTest::newRow("empty catalogue") << QList<ServerInfo>{} << "a" << true << "";
    }
    void pickSelected() {
        QFETCH(QList<ServerInfo>, servers);
        QFETCH(QString, savedCode);
        QFETCH(bool, isPremium);
        QFETCH(QString, expected);
        const auto picked = ServersCubit::_pickSelected(servers, savedCode, isPremium);
        if (expected.isEmpty())
            QVERIFY(!picked);
        else
            QCOMPARE(picked.value_or(ServerInfo{}).code, expected);
    }
};

QTEST_GUILESS_MAIN(TestServerInfo)
#include "test_server_info.moc"
