// A Secret Service that takes every call and never answers, as a keyring does while it waits on
// an unlock prompt nobody sees: each store call gives up after its limit and reports the store
// as unavailable, so nothing waiting on the store waits for ever. Runs on a private session bus
// on which this test itself owns the Secret Service's name.
#include "log_capture.h"
#include "platform/secure_store.h"
#include "services/token_storage.h"
#include "task_runner.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QTest>

#include <functional>

using namespace std::chrono_literals;

namespace {

class SilentSecretService final : public QDBusVirtualObject {
public:
    QString introspect(const QString&) const override { return {}; }
    bool handleMessage(const QDBusMessage&, const QDBusConnection&) override {
        ++calls;
        return true; // taken, never answered
    }
    std::atomic<int> calls = 0;
};

using StoreCall = std::function<QCoro::Task<void>(SecureStore&)>;

} // namespace

Q_DECLARE_METATYPE(StoreCall)

class TestUnansweredSecretService : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() {
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY2(bus.isConnected(), "needs a private session bus (dbus-run-session)");
        QVERIFY(bus.registerVirtualObject("/", &silent, QDBusConnection::SubPath));
        QVERIFY(bus.registerService("org.freedesktop.secrets"));
    }

    void eachCallGivesUpAndSaysWhy_data() {
        QTest::addColumn<StoreCall>("call");
        QTest::addColumn<QString>("operation");
        QTest::newRow("read") << StoreCall([](SecureStore& s) -> QCoro::Task<void> {
            co_await s.read("auth_tokens");
        }) << "a read";
        QTest::newRow("write") << StoreCall([](SecureStore& s) -> QCoro::Task<void> {
            co_await s.write("auth_tokens", "{}");
        }) << "a write";
        QTest::newRow("delete") << StoreCall([](SecureStore& s) -> QCoro::Task<void> {
            co_await s.remove("auth_tokens");
        }) << "a delete";
    }
    void eachCallGivesUpAndSaysWhy() {
        QFETCH(StoreCall, call);
        QFETCH(QString, operation);
        KeychainSecureStore store(QStringLiteral("Zelmora VPN"), 300ms);
        LogCapture log;
        QString failure;
        try {
            runTask(call(store));
        } catch (const SecureStoreError& e) {
            failure = e.message();
        }
        QVERIFY2(failure.startsWith("Secret Service: no answer to " + operation),
                 qPrintable(failure));
        QVERIFY(log.contains("KeychainSecureStore: ⚠️ " + failure));
        QVERIFY(silent.calls > 0); // the call did reach the service
    }

    // The session reads as absent (with the reason in the log) instead of never.
    void sessionReadsAsAbsent() {
        TokenStorage storage(
            std::make_shared<KeychainSecureStore>(QStringLiteral("Zelmora VPN"), 300ms));
        LogCapture log;
        QCOMPARE(runTask(storage.read()), std::nullopt);
        QVERIFY(
            log.contains("TokenStorage: ⚠️ failed to read tokens: Secret Service: no answer"));
    }

private:
    SilentSecretService silent;
};

QTEST_GUILESS_MAIN(TestUnansweredSecretService)
#include "test_unanswered_secret_service.moc"
