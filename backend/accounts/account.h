#pragma once

#include <QJsonObject>
#include <QSqlQuery>
#include <QString>

#include <optional>

// One row of the users table.
struct Account {
    qint64 id = 0;
    QString username;
    QString passwordHash;
    QString firstName;
    QString lastName;
    QString phoneNumber;
    std::optional<QString> telegramId;
    bool active = true;
    QString tier = QStringLiteral("free");
    std::optional<qint64> premiumUntil;
    std::optional<qint64> expiresAt;
    std::optional<QString> preferredProtocol;
    qint64 createdAt = 0;

    // Premium tier whose end, if any, lies in the future.
    bool isPremium(qint64 now) const;
    // Active and not past the account's own validity.
    bool isUsable(qint64 now) const;
    bool isLinked() const { return telegramId.has_value() && !telegramId->isEmpty(); }

    // The /me profile object.
    QJsonObject profileJson() const;

    static constexpr auto columns =
        "id, username, password_hash, first_name, last_name, phone_number, telegram_id, "
        "is_active, tier, premium_until, expires_at, preferred_protocol, created_at";
    static Account fromRow(const QSqlQuery& row);
};
