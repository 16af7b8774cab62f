/*
 * Checks the two readers that turn an engine's status text into an EngineStatus: one for the
 * key=value answer of the control socket, one for the tab-separated dump of wg. Each test slot has
 * a partner with the same name and a _data suffix, and Qt Test runs the slot once for every row
 * the partner adds. A row marked unreadable ends after the has_value check, so its numbers only
 * fill the columns. Readable rows go on to compare totals over the peers and details of the first
 * one.
 */
#include "engine_status.h"

#include <QTest>

namespace {
// A real key pair's public half and its hex form, as wg and the engine's control socket write it.
const QString publicKey = QStringLiteral("HIgo9xNzJMWLKASShiTqIybxZ0U3wGLiUeJ1PKf8ykw=");
// Derived from publicKey, which must stay defined above it, so both spellings name the same 32
// bytes: 44 base64 characters become 64 hex digits.
const QByteArray publicHex = QByteArray::fromBase64(publicKey.toLatin1()).toHex();
// Has the length of a real hex key but differs from publicHex, so it counts as a second peer.
const QByteArray otherHex(64, 'a');
} // namespace

class TestEngineStatus : public QObject {
    Q_OBJECT

private slots:
    void readsTheControlSocketsAnswer_data();
    void readsTheControlSocketsAnswer();
    void readsWgDump_data();
    void readsWgDump();
};

void TestEngineStatus::readsTheControlSocketsAnswer_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("sent");
    QTest::addColumn<qint64>("latestHandshake");
    QTest::addColumn<int>("peers");
    const QByteArray device = "private_key=" + QByteArray(64, 'e') + "\nlisten_port=51820\n";
    const QByteArray first = "public_key=" + publicHex + "\npreshared_key=" + QByteArray(64, '0') +
                             "\nendpoint=10.0.0.1:51820\nlast_handshake_time_sec=1700000100\n"
                             "last_handshake_time_nsec=5\ntx_bytes=20\nrx_bytes=100\n"
                             "persistent_keepalive_interval=0\nallowed_ip=0.0.0.0/0\n";
    // The later handshake belongs to the second peer, so taking the first peer's time would be
    // noticed.
    const QByteArray second =
        "public_key=" + otherHex + "\nlast_handshake_time_sec=1700000300\ntx_bytes=7\nrx_bytes=5\n";
    // Received is 100 + 5 = 105 and sent is 20 + 7 = 27, while the handshake is the later of the
    // two times, not a sum.
    QTest::newRow("two peers") << device + first + second + "errno=0\n\n"
                               << true << qint64(105) << qint64(27) << qint64(1700000300) << 2;
    // An engine without peers is a readable status with zero totals, unlike the failures below,
    // which give no status at all.
    QTest::newRow("no peers") << device + "errno=0\n\n"
                              << true << qint64(0) << qint64(0) << qint64(0) << 0;
    QTest::newRow("an error") << QByteArray("errno=19\n\n") << false << qint64(0) << qint64(0)
                              << qint64(0) << 0;
    // The peer is complete here, yet without the closing errno line the answer may be missing
    // more, so nothing is returned.
    QTest::newRow("cut off before errno")
        << device + first << false << qint64(0) << qint64(0) << qint64(0) << 0;
    QTest::newRow("a short key") << QByteArray("public_key=abcd\nerrno=0\n\n") << false << qint64(0)
                                 << qint64(0) << qint64(0) << 0;
    QTest::newRow("not a number") << "public_key=" + publicHex + "\nrx_bytes=lots\nerrno=0\n\n"
                                  << false << qint64(0) << qint64(0) << qint64(0) << 0;
    QTest::newRow("not key=value")
        << QByteArray("hello\nerrno=0\n\n") << false << qint64(0) << qint64(0) << qint64(0) << 0;
}

void TestEngineStatus::readsTheControlSocketsAnswer() {
    QFETCH(QByteArray, text);
    QFETCH(bool, readable);
    const std::optional<EngineStatus> status = EngineStatus::parseUapi(text);
    QCOMPARE(status.has_value(), readable);
    // An empty optional must not be dereferenced below, and the expected failure was already
    // confirmed above.
    if (!status)
        return;
    QTEST(status->received(), "received");
    QTEST(status->sent(), "sent");
    QTEST(status->latestHandshake(), "latestHandshake");
    // QTEST compares with the row's column of that name and needs the same type, hence the cast of
    // the list size to int.
    QTEST(int(status->peers.size()), "peers");
    // The text held the key in hex, so this also proves the conversion back to base64 and that
    // peers keep their order.
    if (!status->peers.isEmpty())
        QCOMPARE(status->peers.first().publicKey, publicKey);
}

void TestEngineStatus::readsWgDump_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<int>("keepalive");
    const QByteArray device = "cHJpdmF0ZQ==\t" + publicKey.toLatin1() + "\t51820\toff\n";
    // The three numbers after the allowed IPs are handshake, received and sent, so 100 is the
    // received count and 20 is not.
    QTest::newRow("a peer") << device + publicKey.toLatin1() +
                                   "\t(none)\t10.0.0.1:51820\t0.0.0.0/0\t1700000100\t100\t20\t25\n"
                            << true << qint64(100) << 25;
    QTest::newRow("keepalive off")
        << device + publicKey.toLatin1() + "\t(none)\t(none)\t0.0.0.0/0\t0\t0\t0\toff\n"
        << true << qint64(0) << 0;
    // A device line alone is a valid dump; keepalive -1 stands for having no peer, apart from 0
    // for a peer with keepalive off.
    QTest::newRow("no peers") << device << true << qint64(0) << -1;
    QTest::newRow("nothing") << QByteArray() << false << qint64(0) << -1;
    QTest::newRow("an error text")
        << QByteArray("Unable to access interface: No such device\n") << false << qint64(0) << -1;
    QTest::newRow("a short line") << device + publicKey.toLatin1() + "\t(none)\t0\n"
                                  << false << qint64(0) << -1;
}

void TestEngineStatus::readsWgDump() {
    QFETCH(QByteArray, text);
    QFETCH(bool, readable);
    QFETCH(int, keepalive);
    const std::optional<EngineStatus> status = EngineStatus::parseDump(text);
    QCOMPARE(status.has_value(), readable);
    if (!status)
        return;
    QTEST(status->received(), "received");
    QCOMPARE(status->peers.isEmpty() ? -1 : status->peers.first().keepaliveSeconds, keepalive);
}

QTEST_GUILESS_MAIN(TestEngineStatus)
#include "test_engine_status.moc"
