/*
 * Checks the VPN value types with plain inputs and no GUI: stage names, byte and duration texts,
 * VpnKey parsing, expiry and the endpoint taken from a WireGuard config. In the table-driven cases
 * a slot ending in _data fills the rows, then Qt Test runs the slot of the same name once for each
 * row, which reads its cells by column name through QFETCH. Column names and fetched variable
 * names must therefore agree. The slots share just the constant config text, so their order does
 * not matter.
 */
#include "fake_clock.h"
#include "models/vpn_key.h"
#include "models/vpn_stage.h"
#include "models/vpn_traffic_stats.h"
#include "utils/errors/format_exception.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace std::chrono_literals;

// Qt Test keeps table cells by metatype, so the enum is registered for use as a column type.
Q_DECLARE_METATYPE(VpnStage)

namespace {

// Text that does not parse, or whose root is not an object, gives an empty object. A typo in a
// literal therefore shows up as a missing field, not as a parse error.
QJsonObject json(const char* text) {
    return QJsonDocument::fromJson(text).object();
}

// The endpoint and the private key value are repeated in the expectations of endpoint_data and
// keyTextFormHidesConfig. Change them together, or the check that the key stays out of the text
// form would search for a value that is no longer here.
const QString config =
    QStringLiteral("[Interface]\nPrivateKey = cHJpdmF0ZQ==\nAddress = 10.0.0.2/32\n"
                   "[Peer]\nPublicKey = cHVibGlj\nEndpoint = vpn.example:51820\n");

} // namespace

class TestVpnModels : public QObject {
    Q_OBJECT
private slots:
    void stageFromString_data() {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<VpnStage>("stage");
        QTest::newRow("connected") << "connected" << VpnStage::connected;
        // The enum name before the dot is ignored, and waitingConnection is folded into
        // connecting.
        QTest::newRow("full text form") << "VpnStage.waitingConnection" << VpnStage::connecting;
        QTest::newRow("waiting_connection") << "waiting_connection" << VpnStage::connecting;
        QTest::newRow("mixed case noConnection") << "NoCoNNection" << VpnStage::noConnection;
        QTest::newRow("no_connection") << "no_connection" << VpnStage::noConnection;
        QTest::newRow("exiting") << "exiting" << VpnStage::disconnecting;
        QTest::newRow("prepared") << "prepared" << VpnStage::preparing;
        // A trailing dot does not leave an empty name, which would come out as disconnected like
        // the empty row below.
        QTest::newRow("preparing with dot") << "preparing." << VpnStage::preparing;
        QTest::newRow("padded") << "  Denied \n" << VpnStage::denied;
        QTest::newRow("blocked") << "blocked" << VpnStage::blocked;
        QTest::newRow("blocked, full text form") << "VpnStage.Blocked" << VpnStage::blocked;
        // Empty text means disconnected, while text that is present but not recognised means
        // unknown.
        QTest::newRow("empty") << "" << VpnStage::disconnected;
        QTest::newRow("outside the table") << "handshaking" << VpnStage::unknown;
        QTest::newRow("never noResponse") << "noResponse" << VpnStage::unknown;
    }
    void stageFromString() {
        QFETCH(QString, raw);
        QFETCH(VpnStage, stage);
        QCOMPARE(vpnStageFromString(raw), stage);
    }

    // Pins the rounding rule: one decimal below 10 and none from 10 up, in steps of 1024. So 1536
    // / 1024 gives "1.5 KB", 10240 / 1024 gives "10 KB", and 1023 is still below the first step.
    // Zero and negative counts both give "0 B" without a decimal. The qint64 casts are needed
    // because Qt Test checks each cell against its column type.
    void formatBytes_data() {
        QTest::addColumn<qint64>("bytes");
        QTest::addColumn<QString>("text");
        QTest::newRow("0") << qint64(0) << "0 B";
        QTest::newRow("negative") << qint64(-5) << "0 B";
        QTest::newRow("5") << qint64(5) << "5.0 B";
        QTest::newRow("1023") << qint64(1023) << "1023 B";
        QTest::newRow("1536") << qint64(1536) << "1.5 KB";
        QTest::newRow("10 KB") << qint64(10 * 1024) << "10 KB";
        QTest::newRow("1 MB") << qint64(1024 * 1024) << "1.0 MB";
        // TB is the last unit: 2^52 / 2^40 = 4096, which is not carried over to a larger one.
        QTest::newRow("beyond TB stays TB") << (qint64(1) << 52) << "4096 TB";
    }
    void formatBytes() {
        QFETCH(qint64, bytes);
        QFETCH(QString, text);
        QCOMPARE(VpnTrafficStats::formatBytes(bytes), text);
    }

    void formattedTexts() {
        // The values are positional: 1536 is the download count and 5 the upload count, as the
        // next two checks show.
        VpnTrafficStats stats{1536, 5, 0, 0, 100h + 5s};
        QCOMPARE(stats.formattedDownload(), QStringLiteral("1.5 KB"));
        QCOMPARE(stats.formattedUpload(), QStringLiteral("5.0 B"));
        // Hours are not wrapped into days, so 100 h stays 100.
        QCOMPARE(stats.formattedDuration(), QStringLiteral("100:00:05"));
        // Fractions of a second are cut, not rounded: 61.999 s gives 00:01:01.
        QCOMPARE(stats.copyWith(61s + 999ms).formattedDuration(), QStringLiteral("00:01:01"));
        // A negative duration is shown as zero.
        QCOMPARE(stats.copyWith(-3s).formattedDuration(), QStringLiteral("00:00:00"));
        // copyWith replaces the duration and carries the counters over.
        QCOMPARE(stats.copyWith(1s).totalDownload, 1536);
    }

    void keyFromJson() {
        const VpnKey key = VpnKey::fromJson(json(R"({"server_code": "de1", "protocol": "WireGuard",
            "config_text": "x", "created_at": "2026-01-01T10:00:00Z",
            "expires_at": "2026-02-01T10:00:00+02:00", "revocation_pending": true})"));
        QCOMPARE(key.serverCode, QStringLiteral("de1"));
        QVERIFY(key.isWireguard());
        // The JSON has no name, so the server code stands in for it.
        QCOMPARE(key.name, QStringLiteral("de1"));
        QCOMPARE(key.createdAt->toUTC(), QDateTime(QDate(2026, 1, 1), QTime(10, 0), Qt::UTC));
        // The offset is honoured: 10:00 at +02:00 is 08:00 UTC.
        QCOMPARE(key.expiresAt->toUTC(), QDateTime(QDate(2026, 2, 1), QTime(8, 0), Qt::UTC));
        QVERIFY(key.revocationPending);

        // Optional fields of the wrong type do not make parsing fail: numbers become text for
        // protocol and name, and unusable dates are dropped.
        const VpnKey loose = VpnKey::fromJson(json(R"({"server_code": "de1", "protocol": 7,
            "name": 12, "config_text": "x", "expires_at": "soon", "created_at": 1700000000,
            "revocation_pending": "true"})"));
        QCOMPARE(loose.protocol, QStringLiteral("7"));
        QCOMPARE(loose.name, QStringLiteral("12"));
        // "soon" is not a date, and a bare number is not taken as seconds since the epoch.
        QVERIFY(!loose.expiresAt && !loose.createdAt);
        // Only a JSON true sets the flag; the string "true" here and the number 1 below both leave
        // it false.
        QVERIFY(!loose.revocationPending);
        QVERIFY(!VpnKey::fromJson(json(R"({"server_code":"a","config_text":"x",
            "revocation_pending": 1})"))
                     .revocationPending);
        // A missing protocol is accepted and gives an empty string.
        QCOMPARE(VpnKey::fromJson(json(R"({"server_code":"a","config_text":"x"})")).protocol,
                 QString());
    }

    void keyFromJsonFailures_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        // With both fields absent the message names server_code, so that field is checked first.
        QTest::newRow("neither") << "{}"
                                 << "server_code missing";
        QTest::newRow("empty code") << R"({"server_code":"","config_text":"x"})"
                                    << "server_code missing";
        // A number is not converted for server_code, unlike protocol and name in keyFromJson.
        QTest::newRow("numeric code") << R"({"server_code":5,"config_text":"x"})"
                                      << "server_code missing";
        QTest::newRow("no config") << R"({"server_code":"a"})"
                                   << "config_text missing";
        QTest::newRow("empty config") << R"({"server_code":"a","config_text":""})"
                                      << "config_text missing";
    }
    void keyFromJsonFailures() {
        QFETCH(QString, text);
        QFETCH(QString, message);
        try {
            VpnKey::fromJson(QJsonDocument::fromJson(text.toUtf8()).object());
            // Reached when fromJson returns normally, so a missing exception cannot pass as
            // success.
            QFAIL("no format error");
        } catch (const FormatException& error) {
            QCOMPARE(error.message(), message);
        }
    }

    void keyExpiry() {
        FakeClock clock(QDateTime(QDate(2026, 1, 1), QTime(12, 0), Qt::UTC));
        VpnKey key;
        // A key without an expiry date does not expire.
        QVERIFY(!key.isExpired(clock));
        // 7200 seconds is UTC+2, so 14:00 there equals the clock's 12:00 UTC.
        key.expiresAt = QDateTime(QDate(2026, 1, 1), QTime(14, 0), QTimeZone(7200)); // same instant
        // The expiry instant itself still counts as valid; one millisecond later the key is
        // expired.
        QVERIFY(!key.isExpired(clock));
        clock.advance(1ms);
        QVERIFY(key.isExpired(clock));
    }

    void endpoint_data() {
        QTest::addColumn<QString>("configText");
        QTest::addColumn<QString>("endpoint"); // empty: none
        QTest::newRow("standard") << config << "vpn.example:51820";
        // An Endpoint line with no value is passed over and the search goes on. The carriage
        // return of a CRLF line must not end up in the result.
        QTest::newRow("first empty, second set") << "Endpoint =\r\nEndpoint = 1.2.3.4:51820\r\n"
                                                 << "1.2.3.4:51820";
        QTest::newRow("lower case, no spaces") << "endpoint=host:1"
                                               << "host:1";
        // The key is matched without regard to case, outer spaces are trimmed, and the colons
        // inside the brackets stay part of the value.
        QTest::newRow("upper case, indented") << "  ENDPOINT = [::1]:51820  "
                                              << "[::1]:51820";
        QTest::newRow("only line without =") << "[Peer]\nEndpoint host:1"
                                             << "";
        QTest::newRow("no endpoint") << "[Interface]\nPrivateKey = x"
                                     << "";
        // The line is recognised by how it starts, so a longer key beginning with Endpoint matches
        // as well.
        QTest::newRow("prefix match") << "EndpointFoo = a:1"
                                      << "a:1";
    }
    void endpoint() {
        QFETCH(QString, configText);
        QFETCH(QString, endpoint);
        VpnKey key;
        key.configText = configText;
        // value_or maps an absent endpoint to the empty string used in the table.
        QCOMPARE(key.endpoint().value_or(QString()), endpoint);
    }

    // The config carries the private key, so the text form may show the code, protocol, expiry and
    // revocation flag but not the config.
    void keyTextFormHidesConfig() {
        VpnKey key = VpnKey::fromJson(QJsonObject{{"server_code", "de1"},
                                                  {"protocol", "wireguard"},
                                                  {"config_text", config},
                                                  {"expires_at", "2026-02-01T10:00:00Z"}});
        // The expiry is printed in UTC with milliseconds, even though the input had none.
        QCOMPARE(key.toString(),
                 QStringLiteral("VpnKey(de1/wireguard, expires: 2026-02-01T10:00:00.000Z, "
                                "revoking: false)"));
        key.expiresAt.reset();
        QVERIFY(key.toString().contains(QStringLiteral("expires: null")));
        // Searches for the key value without its trailing padding, so a copy printed without the
        // padding would be found too.
        QVERIFY(!key.toString().contains(QStringLiteral("cHJpdmF0ZQ")));
    }
};

QTEST_GUILESS_MAIN(TestVpnModels)
#include "test_vpn_models.moc"
