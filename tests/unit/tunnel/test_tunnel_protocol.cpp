/*
 * Feeds literal text to the parsers and formatters around the tunnel service and checks both what
 * they accept and what they refuse. Requests come in as lines cut from a byte stream, counters and
 * handshakes as tab-separated listings, and the tunnel record as JSON that must survive a round
 * trip. Most parsers answer with an optional, where an empty one means the input was refused or
 * unreadable, which is kept apart from a valid zero or an empty list. The record and the setting
 * lines are written, read back and compared by meaning. No test depends on another one having run.
 */
#include "command_runner.h"
#include "running_config.h"
#include "traffic_sampler.h"
#include "tunnel_health.h"
#include "tunnel_protocol.h"
#include "tunnel_record.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using TunnelProtocol::LineReader;

class TestTunnelProtocol : public QObject {
    Q_OBJECT
private slots:
    // The test class has no members: each slot builds its own reader or record, so a slot can be
    // run alone or moved without changing the result of another.
    void splitsLinesAcrossReads();
    void reportsAnOverlongLineOnceAndRecovers();
    void parsesRequests_data();
    void parsesRequests();
    void readsTheUsersDnsServers_data();
    void readsTheUsersDnsServers();
    void formatsEvents();
    void readsTransferCounters_data();
    void readsTransferCounters();
    void readsLatestHandshakes_data();
    void readsLatestHandshakes();
    void recordRoundTripsAndRefusesOddShapes();
    void recordPhase_data();
    void recordPhase();
    void settingLinesReadBack_data();
    void settingLinesReadBack();
    void failureMessagesMaskKeys();
};

void TestTunnelProtocol::splitsLinesAcrossReads() {
    // One reader must serve all three reads, because it keeps the unfinished tail between calls.
    // The first read has no newline and gives nothing; the second completes that line, gives a
    // whole second one and keeps `{"par`, which the third read completes. The newline itself is
    // not part of the text.
    LineReader reader(100);
    QVERIFY(reader.feed("{\"id\":1,").isEmpty());
    const auto lines = reader.feed("\"op\":\"stage\"}\n{\"id\":2}\n{\"par");
    QCOMPARE(lines.size(), 2);
    QCOMPARE(lines[0].text, QByteArray("{\"id\":1,\"op\":\"stage\"}"));
    QCOMPARE(lines[1].text, QByteArray("{\"id\":2}"));
    QCOMPARE(reader.feed("tial\"}\n").first().text, QByteArray("{\"partial\"}"));
}

void TestTunnelProtocol::reportsAnOverlongLineOnceAndRecovers() {
    // With a limit of 10, the first 8 bytes fit and the next 8 make 16, so the line is reported at
    // once, without waiting for its newline. A peer that never sends one therefore still gets its
    // answer.
    LineReader reader(10);
    auto lines = reader.feed(QByteArray(8, 'a'));
    QVERIFY(lines.isEmpty());
    lines = reader.feed(QByteArray(8, 'a'));
    QCOMPARE(lines.size(), 1);
    QVERIFY(lines[0].tooLong);
    QVERIFY(reader.feed(QByteArray(50, 'b')).isEmpty()); // still the same line: skipped
    // The newline after "bbb" ends the overlong line. Its tail must not come out as a line of its
    // own, so "ok" is the only result.
    lines = reader.feed("bbb\nok\n");
    QCOMPARE(lines.size(), 1);
    QCOMPARE(lines[0].text, QByteArray("ok"));
    QVERIFY(!lines[0].tooLong);
}

void TestTunnelProtocol::parsesRequests_data() {
    QTest::addColumn<QByteArray>("line");
    QTest::addColumn<QString>("op"); // empty: refused
    QTest::addColumn<QString>("error");
    QTest::newRow("stage") << QByteArray(R"({"id":7,"op":"stage"})") << "stage"
                           << "";
    QTest::newRow("text id") << QByteArray(R"({"id":"a","op":"stop"})") << "stop"
                             << "";
    // The id is optional, so a request without one is accepted; if present it has to be a number
    // or a text, as the row with an object shows.
    QTest::newRow("no id") << QByteArray(R"({"op":"stop"})") << "stop"
                           << "";
    QTest::newRow("not json") << QByteArray("stop") << ""
                              << "malformed request";
    QTest::newRow("array") << QByteArray("[1,2]") << ""
                           << "malformed request";
    QTest::newRow("no op") << QByteArray(R"({"id":1})") << ""
                           << "\"op\" is missing";
    QTest::newRow("object id") << QByteArray(R"({"id":{},"op":"stop"})") << ""
                               << "\"id\" must be";
    // The explicit length is needed because the first byte is NUL: built from the plain literal,
    // the array would be empty and the row would test something else.
    QTest::newRow("binary") << QByteArray("\x00\xff{", 3) << ""
                            << "malformed request";
}

void TestTunnelProtocol::parsesRequests() {
    QFETCH(QByteArray, line);
    QFETCH(QString, op);
    QFETCH(QString, error);
    const auto parsed = TunnelProtocol::parseRequest(line);
    // The error column decides which way a row must go, and "op" is compared for accepted rows
    // only. Errors are matched by a fragment, so an expected text must be specific enough to tell
    // one refusal from another.
    QCOMPARE(parsed.request.has_value(), error.isEmpty());
    if (parsed.request)
        QCOMPARE(parsed.request->op, op);
    else
        QVERIFY2(parsed.error.contains(error), qPrintable(parsed.error));
}

void TestTunnelProtocol::readsTheUsersDnsServers_data() {
    QTest::addColumn<QByteArray>("value"); // the JSON of "dns"; empty: absent
    QTest::addColumn<QStringList>("servers");
    QTest::addColumn<QString>("error"); // empty: accepted
    const QStringList none;
    // No key, null and an empty list all mean that the user chose no servers. They give an empty
    // list, not an empty optional, which would be a refusal.
    QTest::newRow("absent") << QByteArray() << none << "";
    QTest::newRow("null") << QByteArray("null") << none << "";
    QTest::newRow("empty") << QByteArray("[]") << none << "";
    // A repeated server is dropped and the first occurrence keeps its place, so three entries
    // become two.
    QTest::newRow("both families, once each")
        << QByteArray(R"(["9.9.9.9","2620:fe::fe","9.9.9.9"])")
        << QStringList{"9.9.9.9", "2620:fe::fe"} << "";
    QTest::newRow("four") << QByteArray(R"(["1.1.1.1","1.0.0.1","8.8.8.8","8.8.4.4"])") << none
                          << "at most 3";
    QTest::newRow("a text") << QByteArray(R"("9.9.9.9")") << none << "must be a list";
    QTest::newRow("a name") << QByteArray(R"(["dns.example"])") << none
                            << "\"dns.example\", which is not";
    QTest::newRow("a prefix") << QByteArray(R"(["10.0.0.1/24"])") << none << "not an IPv4";
    QTest::newRow("words after it") << QByteArray(R"(["10.0.0.1 -x"])") << none << "not an IPv4";
    // Some address readers take a leading zero as octal, which would make 010 mean 8, so the
    // spelling is refused instead of being read one way or the other.
    QTest::newRow("leading zeros") << QByteArray(R"(["010.0.0.1"])") << none << "not an IPv4";
    QTest::newRow("a zone") << QByteArray(R"(["fe80::1%eth0"])") << none << "not an IPv4";
    QTest::newRow("a number") << QByteArray("[1]") << none << "not a text";
}

void TestTunnelProtocol::readsTheUsersDnsServers() {
    QFETCH(QByteArray, value);
    QFETCH(QStringList, servers);
    QFETCH(QString, error);
    // The value is raw JSON spliced into an object: `[1]` becomes `{"dns":[1]}`. An empty value
    // leaves `{}`, so looking up "dns" gives undefined, which differs from the null row.
    const QJsonObject body =
        QJsonDocument::fromJson("{" + (value.isEmpty() ? "" : "\"dns\":" + value) + "}").object();
    QString why;
    const auto read = TunnelProtocol::readUserDns(body.value("dns"), &why);
    QCOMPARE(read.has_value(), error.isEmpty());
    if (!read) {
        // A refusal must also name the "dns" key, so the sender can tell which part of the request
        // was wrong.
        QVERIFY2(why.contains(error) && why.contains("\"dns\""), qPrintable(why));
        return;
    }
    QStringList texts;
    for (const QHostAddress& server : *read)
        texts.append(server.toString());
    QCOMPARE(texts, servers);
}

void TestTunnelProtocol::formatsEvents() {
    // The five numbers all differ, so a value written under the wrong key shows up: the first is
    // the total download, the fourth the upload speed and the fifth the duration. The closing
    // newline is what a line reader on the other end needs to see the event as complete.
    const QByteArray traffic = TunnelProtocol::trafficEvent({1000, 200, 30, 4, 75});
    QVERIFY(traffic.endsWith('\n'));
    const QJsonObject object = QJsonDocument::fromJson(traffic).object();
    QCOMPARE(object.value("event").toString(), QString("traffic"));
    QCOMPARE(object.value("totalDownload").toInteger(), 1000);
    QCOMPARE(object.value("uploadSpeed").toInteger(), 4);
    QCOMPARE(object.value("duration").toInteger(), 75);
    const QJsonObject error =
        QJsonDocument::fromJson(TunnelProtocol::errorAnswer(3, "no")).object();
    // The default is true on purpose: an answer without "ok" then fails here instead of passing as
    // false.
    QCOMPARE(error.value("ok").toBool(true), false);
    QCOMPARE(error.value("id").toInt(), 3);
}

void TestTunnelProtocol::readsTransferCounters_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("readable");
    QTest::addColumn<qint64>("received");
    QTest::addColumn<qint64>("sent");
    // Each line holds a key, the bytes received and the bytes sent. The peers are summed column by
    // column: 100 + 5 = 105 received and 20 + 7 = 27 sent.
    QTest::newRow("two peers") << QByteArray("k1=\t100\t20\nk2=\t5\t7\n") << true << qint64(105)
                               << qint64(27);
    // An interface without peers is readable and has moved nothing. An error text must not look
    // the same, or a failed reading would pass for counters that fell back to zero.
    QTest::newRow("no peers") << QByteArray("") << true << qint64(0) << qint64(0);
    QTest::newRow("garbage") << QByteArray("Unable to access interface\n") << false << qint64(0)
                             << qint64(0);
    QTest::newRow("not numbers") << QByteArray("k=\tx\t1\n") << false << qint64(0) << qint64(0);
}

void TestTunnelProtocol::readsTransferCounters() {
    QFETCH(QByteArray, text);
    QFETCH(bool, readable);
    QFETCH(qint64, received);
    QFETCH(qint64, sent);
    const auto totals = TrafficSampler::parseTransfer(text);
    QCOMPARE(totals.has_value(), readable);
    if (totals) {
        QCOMPARE(totals->first, received);
        QCOMPARE(totals->second, sent);
    }
}

void TestTunnelProtocol::readsLatestHandshakes_data() {
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<std::optional<qint64>>("newest");
    // The latest time wins whatever the order of the peers, here 1700000300 over 1700000100.
    QTest::newRow("the newest of two peers")
        << QByteArray("k1=\t1700000100\nk2=\t1700000300\n") << std::optional<qint64>(1700000300);
    // Zero is a real answer: a peer that has had no handshake, or no peer at all. The rows below
    // it give an empty optional, which says that the time could not be read.
    QTest::newRow("never") << QByteArray("k1=\t0\n") << std::optional<qint64>(0);
    QTest::newRow("no peers") << QByteArray("") << std::optional<qint64>(0);
    QTest::newRow("an error text")
        << QByteArray("Unable to access interface: No such device\n") << std::optional<qint64>();
    QTest::newRow("not a number") << QByteArray("k1=\tsoon\n") << std::optional<qint64>();
    QTest::newRow("negative") << QByteArray("k1=\t-5\n") << std::optional<qint64>();
}

void TestTunnelProtocol::readsLatestHandshakes() {
    QFETCH(QByteArray, text);
    QFETCH(std::optional<qint64>, newest);
    QCOMPARE(TunnelHealth::parseLatestHandshakes(text), newest);
}

void TestTunnelProtocol::recordRoundTripsAndRefusesOddShapes() {
    TunnelRecord record;
    record.interfaceName = "zelmora_wg";
    record.engine = WireGuardEngine::Kind::Userspace;
    record.enginePid = 4242;
    record.startedAtMs = 1700000000000;
    using Kind = TunnelRecord::Rule::Kind;
    const NetValues::IpPrefix lan{QHostAddress("10.0.0.0"), 8};
    const NetValues::IpPrefix own{QHostAddress("fd66::1"), 128};
    // One rule of each kind used here. The two with a destination carry a network of their own
    // family, and the other three leave it empty; the refusals below rely on the same pairing.
    record.rules = {{4, Kind::NotFwmark, 51820, 51820, {}},
                    {4, Kind::SuppressMain, 51820, 51820, {}},
                    {4, Kind::ToMainSuppressed, 51820, 51820, lan},
                    {6, Kind::ToTable, 51820, 51820, own},
                    {6, Kind::MarkedToMain, 51820, 51820, {}}};
    // The earlier setting is kept as text in an optional, so a stored "0" stays distinct from a
    // setting that was not recorded.
    record.srcValidMarkBefore = "0";
    record.dnsTool = "resolvconf";
    QString error;
    const auto back = TunnelRecord::fromJson(record.toJson(), &error);
    QVERIFY2(back, qPrintable(error));
    QCOMPARE(back->rules, record.rules);
    QCOMPARE(back->enginePid, 4242);
    QCOMPARE(back->srcValidMarkBefore, std::optional<QByteArray>("0"));

    for (const auto& [key, value] : QList<std::pair<QString, QJsonValue>>{
             {"interface", "-x"},
             {"interface", "zelmora_wg; rm"},
             {"engine", "bash"},
             {"dns", "/bin/sh"},
             {"srcValidMarkBefore", "1; reboot"},
             {"rules", QJsonArray{QJsonObject{
                           {"family", 4}, {"kind", "flush"}, {"table", 1}, {"fwmark", 1}}}},
             // A destination goes into an ip argument: only a plain network of the rule's family.
             {"rules", QJsonArray{QJsonObject{{"family", 4},
                                              {"kind", "to-table"},
                                              {"table", 1},
                                              {"fwmark", 1},
                                              {"to", "10.0.0.0/8 table main"}}}},
             {"rules", QJsonArray{QJsonObject{{"family", 4},
                                              {"kind", "to-table"},
                                              {"table", 1},
                                              {"fwmark", 1},
                                              {"to", "fd66::/64"}}}},
             {"rules", QJsonArray{QJsonObject{{"family", 4},
                                              {"kind", "to-main-suppressed"},
                                              {"table", 1},
                                              {"fwmark", 1},
                                              {"to", "10.1.2.3/8"}}}},
             {"rules", QJsonArray{QJsonObject{
                           {"family", 4}, {"kind", "to-table"}, {"table", 1}, {"fwmark", 1}}}},
             {"rules", QJsonArray{QJsonObject{{"family", 4},
                                              {"kind", "not-fwmark"},
                                              {"table", 1},
                                              {"fwmark", 1},
                                              {"to", "10.0.0.0/8"}}}}}) {
        // Start from a fresh copy each time. A bad value left over from the previous entry would
        // make the next refusal prove nothing.
        QJsonObject json = record.toJson();
        json.insert(key, value);
        QVERIFY2(!TunnelRecord::fromJson(json, &error), qPrintable(key));
    }
}

void TestTunnelProtocol::recordPhase_data() {
    QTest::addColumn<QJsonValue>("written"); // undefined: no "phase" key at all
    QTest::addColumn<std::optional<TunnelRecord::Phase>>("read");
    using Phase = TunnelRecord::Phase;
    QTest::newRow("bringing up") << QJsonValue("bringing-up") << std::optional(Phase::BringingUp);
    QTest::newRow("up") << QJsonValue("up") << std::optional(Phase::Up);
    QTest::newRow("tearing down") << QJsonValue("tearing-down")
                                  << std::optional(Phase::TearingDown);
    // A record from before phases were written never counts as complete.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined)
                            << std::optional(Phase::BringingUp);
    // A phase that is present but unknown, or not a text, refuses the whole record; only a missing
    // one falls back to bringing-up.
    QTest::newRow("unknown") << QJsonValue("done") << std::optional<Phase>();
    QTest::newRow("not a text") << QJsonValue(2) << std::optional<Phase>();
}

void TestTunnelProtocol::recordPhase() {
    QFETCH(QJsonValue, written);
    QFETCH(std::optional<TunnelRecord::Phase>, read);
    TunnelRecord record;
    record.interfaceName = "zelmora_wg";
    QJsonObject json = record.toJson();
    // toJson() may write a phase of its own, so it is removed first; otherwise the "absent" row
    // would read that one.
    json.remove("phase");
    if (!written.isUndefined())
        json.insert("phase", written);
    QString error;
    const auto back = TunnelRecord::fromJson(json, &error);
    QCOMPARE(back.has_value(), read.has_value());
    if (back) {
        QCOMPARE(back->phase, *read);
        // Writing the record again must keep the phase, also when it came from the fallback.
        QCOMPARE(TunnelRecord::fromJson(back->toJson(), &error)->phase, *read);
    }
}

void TestTunnelProtocol::settingLinesReadBack_data() {
    QTest::addColumn<QString>("lines");
    QTest::newRow("none") << "";
    QTest::newRow("addresses of both families, MTU")
        << "Address = 10.77.0.2/32, fd77::2/128\nMTU = 1380\n";
    // One DNS line mixes addresses and a name. They are held in separate fields, and both have to
    // come back from the kept lines.
    QTest::newRow("table off, DNS with a search domain")
        << "Address = 10.77.0.2/24\nTable = off\nDNS = 10.88.0.53, fd77::53, vpn.example\n";
    QTest::newRow("table by number") << "Table = 1234\n";
    QTest::newRow("table auto") << "Table = auto\n";
}

// What the record keeps of a configuration, put back beside WireGuard's own part as a restarted
// service reads it from the engine, means the same configuration.
void TestTunnelProtocol::settingLinesReadBack() {
    QFETCH(QString, lines);
    const QString key = "yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk=";
    const QString peer = "[Peer]\nPublicKey = xTIBA5rboUvnH4htodjb6e697QjLERt1NAB4mZqp8Dg=\n"
                         "AllowedIPs = 0.0.0.0/0\n";
    // A non-empty row must end in a newline, or [Peer] would run into its last value.
    const auto original =
        parseWgQuickConfig(QString("[Interface]\nPrivateKey = " + key + "\n" + lines + peer));
    QVERIFY2(original.config, qPrintable(original.error));
    const QStringList kept = RunningConfig::settingLines(*original.config);
    const auto back = parseWgQuickConfig(
        QString("[Interface]\nPrivateKey = " + key + "\n" + kept.join('\n') + "\n" + peer));
    QVERIFY2(back.config, qPrintable(back.error + "\n" + kept.join('\n')));
    // The fields are compared, not the text, because a kept line may be spelled differently from
    // the original, or be left out where it only states a default.
    QCOMPARE(back.config->addresses, original.config->addresses);
    QCOMPARE(back.config->mtu, original.config->mtu);
    QCOMPARE(back.config->tableMode, original.config->tableMode);
    QCOMPARE(back.config->table, original.config->table);
    QCOMPARE(back.config->dnsServers, original.config->dnsServers);
    QCOMPARE(back.config->dnsSearch, original.config->dnsSearch);
    // The kept lines go into the stored record, so the private key must not be among them.
    for (const QString& line : kept)
        QVERIFY2(!line.contains(key), qPrintable(line));
}

void TestTunnelProtocol::failureMessagesMaskKeys() {
    // The result is filled in by hand as a command that started and then failed, with wg's own
    // message quoting the key it rejected.
    CommandResult result;
    result.started = true;
    result.exitCode = 1;
    result.standardError =
        "Key is not the correct length or format: `yAnz5TF+lXXJte14tji3zlMNq+hd2rYUIgJBgB3fBmk='\n";
    const QString message = result.describe("wg");
    // Looks for the start of the key only, so a key that is masked in part still fails. The exact
    // text below also shows the program's name in front and the trailing newline gone.
    QVERIFY(!message.contains("yAnz5TF"));
    QCOMPARE(message, QString("wg: Key is not the correct length or format: `<key>'"));
}

QTEST_GUILESS_MAIN(TestTunnelProtocol)
#include "test_tunnel_protocol.moc"
