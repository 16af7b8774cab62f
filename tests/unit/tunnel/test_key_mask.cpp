/*
 * Checks that keys are replaced by <key> in texts and in log output, while ordinary messages,
 * paths and addresses come through unchanged. The table tries the text function alone; the last
 * test puts the log guard in place and reads what a capture receives.
 */
#include "key_mask.h"
#include "log_capture.h"

#include <QLoggingCategory>
#include <QTest>

namespace {
// 44 characters of base64, the last one padding, as WireGuard writes its 32-byte keys.
const QString key = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
}

class TestKeyMask : public QObject {
    Q_OBJECT
private slots:
    void masks_data();
    void masks();
    void guardsEveryLogLine();
};

void TestKeyMask::masks_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    QTest::newRow("a whole key") << "bad key " + key + " here"
                                 << "bad key <key> here";
    QTest::newRow("a key without its padding")
        << "unknown key PrivateKey " + key.left(43) << "unknown key PrivateKey <key>";
    // mid(22) leaves the last 22 characters, so a piece of a key has to be masked as well.
    QTest::newRow("half a key") << "Address \"" + key.mid(22) + "\""
                                << "Address \"<key>\"";
    QTest::newRow("two keys") << key + "," + key << "<key>,<key>";
    QTest::newRow("the service's own words stay")
        << "PersistentKeepalive must be a whole number from 0 to 65535"
        << "PersistentKeepalive must be a whole number from 0 to 65535";
    QTest::newRow("paths stay") << "cannot listen on /run/wireguard/zelmora_wg.sock"
                                << "cannot listen on /run/wireguard/zelmora_wg.sock";
    // The slash belongs to the base64 alphabet, so this path is an unbroken run of 39 such
    // characters. Length alone therefore can't mark a key.
    QTest::newRow("a long lowercase path stays") << "/var/lib/somethingverylongfolder/tunnel"
                                                 << "/var/lib/somethingverylongfolder/tunnel";
    QTest::newRow("addresses stay") << "Address \"fd00:ffff::1/64\" and 203.0.113.5:51820"
                                    << "Address \"fd00:ffff::1/64\" and 203.0.113.5:51820";
    QTest::newRow("empty") << ""
                           << "";
}

void TestKeyMask::masks() {
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(KeyMask::masked(text), expected);
}

void TestKeyMask::guardsEveryLogLine() {
    LogCapture capture;
    // Must come after the capture: the guard then handles each line first and passes it on masked.
    // The other way round, the capture would see the raw text.
    KeyMask::guardLogOutput();
    const QLoggingCategory category("TestKeyMask");
    qCWarning(category).noquote() << "refused" << key;
    qWarning() << "quoted" << key.left(40);
    QVERIFY(capture.contains("refused <key>"));
    QVERIFY(capture.contains("quoted \"<key>\""));
    // These 12 characters from the middle are in both logged texts, so a key masked only in part
    // would be found here.
    for (const QString& line : capture.lines())
        QVERIFY2(!line.contains(key.mid(10, 12)), qPrintable(line));
}

QTEST_GUILESS_MAIN(TestKeyMask)
#include "test_key_mask.moc"
