/*
 * Checks the stored record of an active connection at two levels: its JSON form alone, and its
 * life in an ini file behind ServerPreferences. The three members are rebuilt before each case,
 * and the tests share them: _preferences is the side being exercised, while _store reaches the
 * same file underneath it to plant raw text or to see whether a key is really gone. Coroutine
 * calls go through runTask, so each has finished before the next line looks at its effect.
 */
#include "models/active_connection.h"
#include "platform/preferences_store.h"
#include "services/server_preferences.h"
#include "task_runner.h"
#include "utils/errors/format_exception.h"

#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

// The stored record of an active connection: its JSON form and how ServerPreferences keeps it
// in a real preferences file.
class TestActiveConnection : public QObject {
    Q_OBJECT
private slots:
    void init() {
        _dir = std::make_unique<QTemporaryDir>();
        _store = std::make_shared<PreferencesStore>(_dir->filePath("prefs.ini"));
        _preferences = std::make_shared<ServerPreferences>(_store);
    }

    void jsonForm() {
        const ActiveConnection record = sample();
        const QJsonObject json = record.toJson();
        QCOMPARE(json.value("connected_at").toInteger(), record.connectedAt.toMSecsSinceEpoch());
        QCOMPARE(json.value("server").toObject().value("code").toString(), QStringLiteral("de1"));
        QCOMPARE(ActiveConnection::fromJson(json), record);
        QVERIFY(!json.contains("without_dns")); // only said when so

        ActiveConnection withoutDns = record;
        withoutDns.withoutDns = true;
        QCOMPARE(withoutDns.toJson().value("without_dns"), QJsonValue(true));
        QCOMPARE(ActiveConnection::fromJson(withoutDns.toJson()), withoutDns);
        // The text "true" is not a JSON boolean. It reads as false, and the rest of the record is
        // still accepted.
        QJsonObject notABoolean = withoutDns.toJson();
        notABoolean.insert("without_dns", "true");
        QVERIFY(!ActiveConnection::fromJson(notABoolean).withoutDns);
    }

    void survivesARestart() {
        runTask(_preferences->writeConnection(sample()));
        // A second store on the same path stands in for the next run of the program, so the record
        // has to come from the file and not from memory.
        ServerPreferences afterRestart(
            std::make_shared<PreferencesStore>(_dir->filePath("prefs.ini")));
        QCOMPARE(runTask(afterRestart.readConnection()), std::optional(sample()));
        runTask(afterRestart.clearConnection());
        // The clearing was done through the other object, so a stale copy held by the first one
        // would show up here.
        QCOMPARE(runTask(_preferences->readConnection()), std::nullopt);
        QVERIFY(!_store->readText("active_connection"));
    }

    void unreadableRecordIsRemoved_data() {
        QTest::addColumn<QString>("stored");
        // A valid server part, so the rows built on it can fail only because of their time.
        const QString server = R"("server":{"code":"de1"})";
        QTest::newRow("not JSON") << "{not json";
        QTest::newRow("array") << "[1,2]";
        QTest::newRow("server not an object") << R"({"server":"de1","connected_at":1})";
        QTest::newRow("no time") << "{" + server + "}";
        QTest::newRow("time as text") << "{" + server + R"(,"connected_at":"1700000000000"})";
        QTest::newRow("fractional time") << "{" + server + R"(,"connected_at":1.5})";
        // 9e18 still fits a signed 64-bit integer, whose maximum is about 9.22e18, so a check for
        // integer overflow alone would let it through.
        QTest::newRow("time out of range") << "{" + server + R"(,"connected_at":9e18})";
        QTest::newRow("server without code")
            << R"({"server":{"name":"x"},"connected_at":1700000000000})";
    }
    void unreadableRecordIsRemoved() {
        QFETCH(QString, stored);
        _store->writeText("active_connection", stored);
        // A neighbouring setting, read back at the end to show that removing the bad record leaves
        // other keys alone.
        runTask(_preferences->writeSelectedCode("nl2"));
        QCOMPARE(runTask(_preferences->readConnection()), std::nullopt);
        // An empty result alone could mean that the text was merely skipped, so the raw key is
        // checked as well.
        QVERIFY(!_store->readText("active_connection"));
        QCOMPARE(runTask(_preferences->readSelectedCode()), std::optional<QString>("nl2"));
    }

    void fromJsonFailsWithItsMessage() {
        QVERIFY_THROWS_EXCEPTION(FormatException,
                                 ActiveConnection::fromJson(QJsonObject{{"connected_at", 5}}));
        try {
            // Here the server is valid and the time is missing; the object above has the opposite
            // gap.
            ActiveConnection::fromJson(QJsonObject{{"server", QJsonObject{{"code", "a"}}}});
            QFAIL("accepted");
        } catch (const FormatException& error) {
            QCOMPARE(error.message(), QStringLiteral("active connection malformed"));
        }
    }

private:
    static ActiveConnection sample() {
        ServerInfo server;
        server.code = QStringLiteral("de1");
        server.name = QStringLiteral("Frankfurt 1");
        server.location = QStringLiteral("Frankfurt");
        server.countryCode = QStringLiteral("DE");
        server.isFree = true;
        server.supportsWireguard = true;
        // The time ends in 123 ms, so a form that kept whole seconds only would fail the
        // comparison in jsonForm.
        return {server, QDateTime::fromMSecsSinceEpoch(1767258000123, Qt::LocalTime)};
    }

    // Declared first and so destroyed last: the folder is deleted only after the objects that use
    // the file in it.
    std::unique_ptr<QTemporaryDir> _dir;
    std::shared_ptr<PreferencesStore> _store;
    std::shared_ptr<ServerPreferences> _preferences;
};

QTEST_GUILESS_MAIN(TestActiveConnection)
#include "test_active_connection.moc"
