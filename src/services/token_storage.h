#pragma once

#include "models/auth_tokens.h"
#include "platform/secure_store.h"
#include "utils/async/async_mutex.h"

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Keeps the one session pair in the secure store. The stored pair is the session: nothing
// caches it, every user reads it again. Changes take turns: a conditional change reads and
// writes in one turn, so a clear() started while it runs lands after it, never in between.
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

    // Writes `fresh` only while the stored pair still holds `refreshToken` (the one that was
    // exchanged for it). Gives the pair stored afterwards: `fresh`, the pair of a session that
    // replaced the refreshed one, or none when the session ended meanwhile. Throws
    // SecureStoreError when the store refuses the write.
    QCoro::Task<std::optional<AuthTokens>> replaceIfCurrent(QString refreshToken, AuthTokens fresh);
    // Deletes the stored pair only while it still holds `refreshToken`. False when another
    // session's pair is stored (it stays); true when the pair was deleted or none was stored.
    // Throws SecureStoreError when the store refuses.
    QCoro::Task<bool> clearIfCurrent(QString refreshToken);

private:
    std::shared_ptr<SecureStore> _store;
    Clock& _clock;
    AsyncMutex _turns;
};
