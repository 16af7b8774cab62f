#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <optional>
#include <stdexcept>

// The store refused or could not do an operation (no Secret Service, locked keyring, ...).
// The message says why; it never holds a stored value.
class SecureStoreError : public std::runtime_error {
public:
    explicit SecureStoreError(const QString& message)
        : std::runtime_error(message.toStdString()), _message(message) {}
    const QString& message() const { return _message; }

private:
    QString _message;
};

// A secure key-value store of texts. Operations complete one after the other in the order they
// were started. Failures throw SecureStoreError; a missing entry is not a failure.
class SecureStore {
public:
    virtual ~SecureStore() = default;

    virtual QCoro::Task<std::optional<QString>> read(QString key) = 0;
    virtual QCoro::Task<void> write(QString key, QString value) = 0;
    // Deleting an entry that does not exist succeeds.
    virtual QCoro::Task<void> remove(QString key) = 0;
};

// The platform's secure store: the Secret Service through QtKeychain. Never falls back to a
// plain-text file when no Secret Service is reachable; the operations fail instead. A call that
// gets no answer within `callLimit` (a keyring waiting on an unlock prompt nobody answers)
// fails as if the store were unavailable, so it cannot hold up its callers for ever.
class KeychainSecureStore final : public SecureStore {
public:
    static constexpr std::chrono::milliseconds defaultCallLimit{25000};

    explicit KeychainSecureStore(QString service = QStringLiteral("Zelmora VPN"),
                                 std::chrono::milliseconds callLimit = defaultCallLimit);

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<void> write(QString key, QString value) override;
    QCoro::Task<void> remove(QString key) override;

private:
    QString _service;
    std::chrono::milliseconds _callLimit;
};
