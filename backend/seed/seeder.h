#pragma once

#include <QJsonObject>
#include <QString>

class AccountStore;
class Database;
class PasswordHasher;
class ServerCatalogue;

// Fills the catalogue, accounts and mobile configuration from a JSON object:
//   {"servers": [...], "accounts": [...], "mobile_config": {...}}
// Servers are matched by code and accounts by user name; a matching row is replaced.
class Seeder {
public:
    Seeder(Database& db, AccountStore& accounts, ServerCatalogue& catalogue,
           const PasswordHasher& hasher)
        : _db(db), _accounts(accounts), _catalogue(catalogue), _hasher(hasher) {}

    // Applies the seed in one transaction; gives an error text, empty on success.
    QString apply(const QJsonObject& seed);

    // The demo catalogue and a free and a premium account with fresh random passwords.
    static QJsonObject demoSeed();

    // {"demo_accounts": [{"username", "password", "tier"[, "premium_until"]}, ...]}: the
    // accounts of a seed as the one line the backend prints for the programs that sign in.
    static QJsonObject accountsLine(const QJsonObject& seed);

private:
    QString _applyAccount(const QJsonObject& object);

    Database& _db;
    AccountStore& _accounts;
    ServerCatalogue& _catalogue;
    const PasswordHasher& _hasher;
};
