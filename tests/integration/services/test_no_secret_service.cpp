// Without a reachable Secret Service (no session bus at all): nothing can be read or stored,
// and nothing falls back to a plain file.
#include "bloc/login/login_cubit.h"
#include "log_capture.h"
#include "platform/secure_store.h"
#include "services/token_storage.h"
#include "session_backend.h"
#include "session_chain.h"
#include "task_runner.h"

#include <QDir>
#include <QDirIterator>
#include <QTest>

class TestNoSecretService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        // The test has to be started without a bus address; with one, the keyring could be
        // reachable and the failures below would not occur.
        QVERIFY(qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"));
        // With a display, D-Bus would autolaunch a session bus that outlives the test.
        qunsetenv("DISPLAY");
    }

    void readingGivesNoneAndSaysWhy() {
        TokenStorage storage(std::make_shared<KeychainSecureStore>());
        LogCapture log;
        QCOMPARE(runTask(storage.read()), std::nullopt);
        const QStringList lines = log.linesOf("TokenStorage");
        QVERIFY(!lines.isEmpty());
        // The line must be longer than its fixed prefix, so a warning that gives no reason fails.
        QVERIFY2(lines.first().startsWith("⚠️ failed to read tokens: ") &&
                     lines.first().size() > QString("⚠️ failed to read tokens: ").size(),
                 qPrintable(lines.join('\n')));
    }

    void writingFailsAndLeavesNoFile() {
        TokenStorage storage(std::make_shared<KeychainSecureStore>());
        // Unlike reading, which turns the failure into "no tokens", writing throws, so the caller
        // learns that nothing was kept.
        QVERIFY_THROWS_EXCEPTION(
            SecureStoreError,
            runTask(storage.write(AuthTokens("access-secret-value", "refresh-secret-value", 900,
                                             QDateTime::currentDateTimeUtc()))));
        QVERIFY(noFileHolds("access-secret-value"));
    }

    void loginFailsAndStoresNothing() {
        const auto server = TestHttpsServer::startAsDefaultBackend();
        QVERIFY(server->isListening());
        SessionBackend backend(*server);
        SessionChain chain;
        // The service uses the chain's own storage, so the read after the login looks at the same
        // place the login tried to write to.
        auto service = std::make_shared<AuthService>(chain.api, chain.storage, chain.refresher);
        LoginCubit login(service);
        LogCapture log;
        runTask(login.submit(SessionBackend::username, SessionBackend::password));

        // The backend was asked once and the log names the Secret Service as the cause, so it is
        // keeping the tokens that fails. The cubit then ends in a failure with the general
        // "unexpected error, try again" text.
        QCOMPARE(backend.loginCalls, 1);
        QCOMPARE(login.state(), LoginState(LoginFailure{"حدث خطأ غير متوقع، حاول مرة أخرى"}));
        QVERIFY(log.contains("LoginCubit: ❌ login failed: Secret Service: "));
        QVERIFY(!log.contains("AuthService: ✅ logged in"));
        QCOMPARE(runTask(chain.storage->read()), std::nullopt);
        // The tokens the backend holds for this login are searched for as well, since the failed
        // write must not leave them on disk.
        QVERIFY(noFileHolds(backend.access.toUtf8()));
        QVERIFY(noFileHolds(backend.refresh.toUtf8()));
    }

private:
    // Searches the files below the home directory, hidden ones included, for the raw bytes. A file
    // that can't be opened is skipped, and a value stored in another encoding would not be found.
    static bool noFileHolds(const QByteArray& text) {
        QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            QFile file(files.next());
            if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
                return false;
        }
        return true;
    }
};

QTEST_GUILESS_MAIN(TestNoSecretService)
#include "test_no_secret_service.moc"
