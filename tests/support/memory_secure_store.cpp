/*
 * Keeps secrets in a plain map and counts each call before looking at its failure switch, so
 * refused calls are counted too. The methods are coroutines, so the exception reaches whoever
 * awaits the task.
 */
#include "memory_secure_store.h"

QCoro::Task<std::optional<QString>> MemorySecureStore::read(QString key) {
    ++reads;
    if (failReads)
        throw SecureStoreError(QStringLiteral("memory store: reading disabled"));
    co_return entries.contains(key) ? std::optional<QString>(entries.value(key)) : std::nullopt;
}

QCoro::Task<void> MemorySecureStore::write(QString key, QString value) {
    ++writes;
    if (failWrites)
        throw SecureStoreError(QStringLiteral("memory store: writing disabled"));
    entries.insert(key, value);
    co_return;
}

QCoro::Task<void> MemorySecureStore::remove(QString key) {
    ++removes;
    if (failRemoves)
        throw SecureStoreError(QStringLiteral("memory store: deleting disabled"));
    entries.remove(key);
    co_return;
}
