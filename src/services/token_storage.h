#pragma once

#include "models/auth_tokens.h"
#include "platform/secure_store.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Keeps the one session pair in the secure store. The stored pair is the session: nothing
// caches it, every user reads it again.
class TokenStorage {
public:
    static inline const QString key = QStringLiteral("auth_tokens");

    explicit TokenStorage(std::shared_ptr<SecureStore> store, Clock& clock = Clock::system());

    // None when nothing is stored or the entry cannot be read; a damaged or unreadable entry
    // is deleted (the session ends) and the reason logged.
    QCoro::Task<std::optional<AuthTokens>> read();
    // Replaces the stored pair; throws SecureStoreError when the store refuses.
    QCoro::Task<void> write(AuthTokens tokens);
    // Deletes the stored pair; throws SecureStoreError when the store refuses.
    QCoro::Task<void> clear();

private:
    std::shared_ptr<SecureStore> _store;
    Clock& _clock;
};
