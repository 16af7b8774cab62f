/*
 * Writes, reads and clears a token pair through TokenStorage on top of an in-memory secure store.
 * The tests look into the store's entries directly and switch on its failures, to see what storage
 * does with damaged entries and a failing store. Reading turns trouble into "no tokens" plus a
 * warning, while writing lets the error through.
 */
#include "fake_clock.h"
#include "log_capture.h"
#include "memory_secure_store.h"
#include "services/token_storage.h"
#include "task_runner.h"

#include <QTest>

#include <QCoro/QCoroTask>

class TestTokenStorage : public QObject {
    Q_OBJECT
private slots:
    void writeThenReadGivesAnEqualPair() {
        auto store = std::make_shared<MemorySecureStore>();
        TokenStorage storage(store);
        // The 10 ms are deliberate: the pair is equal after reading only if the stored time keeps
        // its milliseconds.
        const AuthTokens tokens("A", "R", 900,
                                QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
        runTask(storage.write(tokens));
        QVERIFY(store->entries.contains("auth_tokens"));
        QCOMPARE(runTask(storage.read()), std::optional<AuthTokens>(tokens));
        runTask(storage.clear());
        QVERIFY(store->entries.isEmpty());
        QCOMPARE(runTask(storage.read()), std::nullopt);
    }

    void unreadableEntries_data() {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("not JSON") << "{not json" << true;
        QTest::newRow("token missing") << R"({"access_token": "A"})" << true;
        // Valid JSON that is not an object counts as no tokens, without deletion or warning.
        QTest::newRow("JSON null is left in place") << "null" << false;
        QTest::newRow("JSON number is left in place") << "42" << false;
        QTest::newRow("empty text") << "" << false;
    }
    void unreadableEntries() {
        QFETCH(QString, entry);
        QFETCH(bool, deleted);
        auto store = std::make_shared<MemorySecureStore>();
        store->entries.insert("auth_tokens", entry);
        TokenStorage storage(store);
        LogCapture log;
        QCOMPARE(runTask(storage.read()), std::nullopt);
        QCOMPARE(!store->entries.contains("auth_tokens"), deleted);
        // Deleting and warning go together, so one column serves both checks.
        QCOMPARE(log.contains("⚠️ failed to read tokens: "), deleted);
    }

    void storeFailuresAreReportedNotThrownOnRead() {
        auto store = std::make_shared<MemorySecureStore>();
        store->failReads = true;
        // Removal fails too, so cleaning up after a failed read could not succeed either; still
        // nothing may be thrown.
        store->failRemoves = true;
        TokenStorage storage(store);
        LogCapture log;
        QCOMPARE(runTask(storage.read()), std::nullopt);
        QVERIFY(log.contains("⚠️ failed to read tokens: memory store: reading disabled"));
    }

    void writeFailuresReachTheCaller() {
        auto store = std::make_shared<MemorySecureStore>();
        store->failWrites = true;
        TokenStorage storage(store);
        // A lost write must not pass unnoticed, so the store's own exception type reaches the
        // caller.
        QVERIFY_THROWS_EXCEPTION(
            SecureStoreError,
            runTask(storage.write(AuthTokens("A", "R", 1, QDateTime::currentDateTime()))));
        QVERIFY(store->entries.isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestTokenStorage)
#include "test_token_storage.moc"
