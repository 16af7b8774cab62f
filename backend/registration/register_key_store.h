#pragma once

#include <QString>

#include <optional>

class Database;

// One-time registration keys, as the Telegram bot hands them out: each binds a Telegram
// identity (and the names Telegram knows) to the account created with it. Stored as digests.
class RegisterKeyStore {
public:
    static constexpr qint64 lifetime = 24 * 3600;

    struct Issued {
        QString key;
        qint64 expiresAt = 0;
    };
    enum class Status { Unknown, Expired, Used, Usable };
    struct Lookup {
        Status status = Status::Unknown;
        QString digest;
        QString telegramId;
    };

    explicit RegisterKeyStore(Database& db) : _db(db) {}

    // A random identity shaped like Telegram's: ten digits, the first not 0.
    static QString randomTelegramId();

    Issued issue(const QString& telegramId, const QString& firstName, const QString& lastName);
    Lookup find(const QString& key);
    void markUsed(const QString& digest);

private:
    Database& _db;
};
