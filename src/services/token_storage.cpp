/*
 * Stores the session pair as compact JSON under one key of the secure store. Changes hold a turn
 * on _turns from before their first store access until they finish, which makes the
 * compare-and-write and compare-and-delete operations indivisible among themselves. Plain reads
 * take no turn. The shared reading helper takes none either, so the conditional changes can call
 * it while holding theirs. Members are copied to locals before a wait, since the storage may be
 * gone afterwards.
 */
#include "services/token_storage.h"

#include "utils/errors/error_text.h"
#include "utils/errors/format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTokenStorage, "TokenStorage")

namespace {

// Any JSON value, scalars included (QJsonDocument alone only takes objects and arrays).
QJsonValue decodeJson(const QString& text) {
    QJsonParseError error;
    // The brackets make a scalar parseable: "5" becomes [5]. The size check refuses what only the
    // brackets made valid: "1,2" gives two elements and blank text gives none.
    const QJsonDocument document = QJsonDocument::fromJson("[" + text.toUtf8() + "]", &error);
    if (error.error != QJsonParseError::NoError || document.array().size() != 1)
        throw FormatException(QStringLiteral("stored entry is not JSON"));
    return document.array().first();
}

} // namespace

TokenStorage::TokenStorage(std::shared_ptr<SecureStore> store, Clock& clock)
    : _store(std::move(store)), _clock(clock) {}

namespace {

// The stored pair; an unreadable entry is deleted (the reason logged) and gives none.
QCoro::Task<std::optional<AuthTokens>> readFrom(std::shared_ptr<SecureStore> store,
                                                const Clock& clock) {
    // C++ forbids co_await inside a catch handler, so the exception is carried out of it and the
    // removal happens below.
    std::exception_ptr failure;
    try {
        const std::optional<QString> text = co_await store->read(TokenStorage::key);
        if (!text || text->isEmpty())
            co_return std::nullopt;
        const QJsonValue value = decodeJson(*text);
        // Valid JSON that is not an object ("null", a number): no pair, and nothing to repair.
        if (!value.isObject())
            co_return std::nullopt;
        co_return AuthTokens::fromJson(value.toObject(), clock);
    } catch (...) {
        failure = std::current_exception();
    }
    qCWarning(lcTokenStorage).noquote() << "⚠️ failed to read tokens:" << errorText(failure);
    try {
        // A refused removal is only logged and the caller still gets none; the entry stays, so the
        // next read tries again.
        co_await store->remove(TokenStorage::key);
    } catch (const SecureStoreError& e) {
        qCWarning(lcTokenStorage).noquote()
            << "⚠️ could not delete the unreadable entry:" << e.message();
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<AuthTokens>> TokenStorage::read() {
    // Locals only after a wait: the storage may go away while the store works.
    co_return co_await readFrom(_store, _clock);
}

namespace {

QString storedForm(const AuthTokens& tokens) {
    return QString::fromUtf8(QJsonDocument(tokens.toJson()).toJson(QJsonDocument::Compact));
}

} // namespace

QCoro::Task<void> TokenStorage::write(AuthTokens tokens) {
    auto store = _store;
    // The turn lives until the coroutine ends, so the next change starts only after this write has
    // finished or failed.
    auto turn = co_await _turns.lock();
    co_await store->write(key, storedForm(tokens));
}

QCoro::Task<void> TokenStorage::clear() {
    auto store = _store;
    auto turn = co_await _turns.lock();
    co_await store->remove(key);
}

QCoro::Task<std::optional<AuthTokens>> TokenStorage::replaceIfCurrent(QString refreshToken,
                                                                      AuthTokens fresh) {
    auto store = _store;
    const Clock& clock = _clock;
    auto turn = co_await _turns.lock();
    const std::optional<AuthTokens> current = co_await readFrom(store, clock);
    // If token A was exchanged but the store now holds B, B's pair is returned and nothing is
    // written. An emptied store gives none, so a sign-out is not undone.
    if (!current || current->refreshToken() != refreshToken)
        co_return current;
    co_await store->write(key, storedForm(fresh));
    co_return fresh;
}

QCoro::Task<bool> TokenStorage::clearIfCurrent(QString refreshToken) {
    auto store = _store;
    const Clock& clock = _clock;
    auto turn = co_await _turns.lock();
    const std::optional<AuthTokens> current = co_await readFrom(store, clock);
    // None stored counts as ended, which lets TokenRefresher still announce the expiry. An
    // unreadable entry, treated as none by readFrom, comes out here too.
    if (!current)
        co_return true;
    if (current->refreshToken() != refreshToken)
        co_return false;
    // If this throws, no result is given; TokenRefresher::_endSessionOf catches the
    // SecureStoreError and treats the session as ended.
    co_await store->remove(key);
    co_return true;
}
