// TokenStorage over the real Secret Service (a private gnome-keyring).
#include "log_capture.h"
#include "platform/secure_store.h"
#include "services/token_storage.h"
#include "task_runner.h"

#include <QProcess>
#include <QTest>

class TestKeychainTokenStorage : public QObject {
    Q_OBJECT
private slots:
    // The keyring outlives each test, so an entry left by the one before has to be removed first.
    void init() { runTask(store->remove(TokenStorage::key)); }

    void roundTripSurvivesANewStoreInstance() {
        const AuthTokens tokens("access-1", "refresh-1", 900,
                                QDateTime(QDate(2026, 5, 6), QTime(7, 8, 9, 10), Qt::UTC));
        runTask(TokenStorage(store).write(tokens));
        // A fresh store object reads what the keyring holds, not a copy in memory.
        TokenStorage again(std::make_shared<KeychainSecureStore>());
        QCOMPARE(runTask(again.read()), std::optional<AuthTokens>(tokens));

        const AuthTokens newer("access-2", "refresh-2", 60, QDateTime::currentDateTimeUtc());
        // A second write replaces the pair: the next read gives only the newer one.
        runTask(again.write(newer));
        QCOMPARE(runTask(again.read()), std::optional<AuthTokens>(newer));

        runTask(again.clear());
        QCOMPARE(runTask(again.read()), std::nullopt);
        runTask(again.clear()); // clearing nothing is fine
    }

    void entryIsInTheSecretServiceNotAFile() {
        runTask(TokenStorage(store).write(
            AuthTokens("access-x", "refresh-x", 900, QDateTime::currentDateTimeUtc())));
        QProcess lookup;
        // Asks the Secret Service through a separate program, so the entry has to be visible
        // outside this process.
        lookup.start("secret-tool", {"search", "--all", "user", "auth_tokens"});
        QVERIFY(lookup.waitForFinished(10000));
        // Both streams are searched, so it doesn't matter which of them the tool prints the secret
        // on.
        const QByteArray found = lookup.readAllStandardOutput() + lookup.readAllStandardError();
        QVERIFY2(found.contains("access-x"), found.constData());
    }

    void damagedEntryIsDeleted() {
        // The closing brace is missing, so the text is not valid JSON. Reading it gives no tokens,
        // logs a warning and removes the entry, which the last line checks in the store itself.
        runTask(store->write(TokenStorage::key, "{\"access_token\": \"A\""));
        TokenStorage storage(store);
        LogCapture log;
        QCOMPARE(runTask(storage.read()), std::nullopt);
        QVERIFY(log.contains("TokenStorage: ⚠️ failed to read tokens: "));
        QCOMPARE(runTask(store->read(TokenStorage::key)), std::nullopt);
    }

    void nullEntryIsLeftInPlace() {
        // "null" is valid JSON that holds no token pair. The read gives nothing, as for a damaged
        // entry, but the entry stays.
        runTask(store->write(TokenStorage::key, "null"));
        QCOMPARE(runTask(TokenStorage(store).read()), std::nullopt);
        QCOMPARE(runTask(store->read(TokenStorage::key)), std::optional<QString>("null"));
    }

private:
    // Shared by the tests; those that must not depend on this object create a second store.
    std::shared_ptr<SecureStore> store = std::make_shared<KeychainSecureStore>();
};

QTEST_GUILESS_MAIN(TestKeychainTokenStorage)
#include "test_keychain_token_storage.moc"
