/*
 * Reads and writes user rows through a borrowed Database, which must outlive the store. Full reads
 * select Account::columns, because Account::fromRow picks its values by position. The taken checks
 * are separate queries that neither create nor upsert runs, so a caller wanting its own refusal
 * message asks them first. upsert looks the name up with byUsername and then either updates that
 * row or falls through to create.
 */
#include "accounts/account_store.h"

#include "auth/password_hasher.h"
#include "storage/database.h"
#include "util/time_text.h"

#include <QVariant>

#include <algorithm>

namespace {
QVariant orNull(const std::optional<qint64>& value) {
    return value ? QVariant(*value) : QVariant();
}
QVariant orNull(const std::optional<QString>& value) {
    return value ? QVariant(*value) : QVariant();
}
QVariant textOrNull(const QString& value) {
    // Empty text becomes NULL, and SQL equality never matches NULL, so accounts without phone
    // digits do not count as duplicates of each other in phoneTaken.
    return value.isEmpty() ? QVariant() : QVariant(value);
}
} // namespace

std::optional<Account> AccountStore::byId(qint64 id) {
    // Only the constant column list is spliced into the SQL; the id is bound as a parameter.
    QSqlQuery row = _db.exec(
        QStringLiteral("SELECT %1 FROM users WHERE id = ?").arg(QLatin1String(Account::columns)),
        {id});
    if (!row.next())
        return std::nullopt;
    return Account::fromRow(row);
}

std::optional<Account> AccountStore::byUsername(const QString& username) {
    // Both sides are lowered, so "Anna" and "anna" find the same account, by the same rule as
    // usernameTaken.
    QSqlQuery row = _db.exec(QStringLiteral("SELECT %1 FROM users WHERE lower(username) = lower(?)")
                                 .arg(QLatin1String(Account::columns)),
                             {username});
    if (!row.next())
        return std::nullopt;
    return Account::fromRow(row);
}

bool AccountStore::usernameTaken(const QString& username) {
    return _db.exec("SELECT 1 FROM users WHERE lower(username) = lower(?)", {username}).next();
}

bool AccountStore::phoneTaken(const QString& phoneDigits) {
    return _db.exec("SELECT 1 FROM users WHERE phone_digits = ?", {phoneDigits}).next();
}

bool AccountStore::telegramIdTaken(const QString& telegramId) {
    return _db.exec("SELECT 1 FROM users WHERE telegram_id = ?", {telegramId}).next();
}

int AccountStore::maxHashIterations() {
    QSqlQuery rows = _db.exec("SELECT password_hash FROM users");
    // iterationsOf gives 0 for a hash it does not recognise, so such rows never raise the result:
    // 0, 100000 and 600000 yield 600000. Every row is read, so the cost grows with the number of
    // accounts.
    int highest = 0;
    while (rows.next())
        highest = std::max(highest, PasswordHasher::iterationsOf(rows.value(0).toString()));
    return highest;
}

qint64 AccountStore::create(const Account& a, const QString& phoneDigits) {
    // Values are bound by position and must stay in column order. The id and createdAt of the
    // argument are ignored.
    return _db.insert(
        "INSERT INTO users(username, password_hash, first_name, last_name, phone_number, "
        "phone_digits, telegram_id, is_active, tier, premium_until, expires_at, "
        "preferred_protocol, created_at) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)",
        {a.username, a.passwordHash, a.firstName, a.lastName, a.phoneNumber,
         textOrNull(phoneDigits), orNull(a.telegramId), a.active ? 1 : 0, a.tier,
         orNull(a.premiumUntil), orNull(a.expiresAt), orNull(a.preferredProtocol), nowSeconds()});
}

qint64 AccountStore::upsert(const Account& a, const QString& phoneDigits) {
    const std::optional<Account> existing = byUsername(a.username);
    if (!existing)
        return create(a, phoneDigits);
    // The user name and created_at are not in the SET list: updating "Anna" through "anna" keeps
    // the stored spelling and the original creation time.
    _db.exec("UPDATE users SET password_hash = ?, first_name = ?, last_name = ?, "
             "phone_number = ?, phone_digits = ?, telegram_id = ?, is_active = ?, tier = ?, "
             "premium_until = ?, expires_at = ?, preferred_protocol = ? WHERE id = ?",
             {a.passwordHash, a.firstName, a.lastName, a.phoneNumber, textOrNull(phoneDigits),
              orNull(a.telegramId), a.active ? 1 : 0, a.tier, orNull(a.premiumUntil),
              orNull(a.expiresAt), orNull(a.preferredProtocol), existing->id});
    return existing->id;
}
