#pragma once

#include "accounts/account.h"

#include <optional>

class Database;

// The users table.
class AccountStore {
public:
    explicit AccountStore(Database& db) : _db(db) {}

    std::optional<Account> byId(qint64 id);
    std::optional<Account> byUsername(const QString& username);

    bool usernameTaken(const QString& username);
    bool phoneTaken(const QString& phoneDigits);
    bool telegramIdTaken(const QString& telegramId);
    // The highest iteration count among the stored password hashes (0 without accounts).
    int maxHashIterations();

    // Inserts the account (id and createdAt are filled in) and returns its id.
    qint64 create(const Account& account, const QString& phoneDigits);
    // Replaces every field of the account with this user name, or creates it.
    qint64 upsert(const Account& account, const QString& phoneDigits);

private:
    Database& _db;
};
