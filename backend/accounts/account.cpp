/*
 * Converts between a users row, an Account and the profile JSON, and answers whether an account is
 * premium or usable at a given moment. Times are whole seconds, and the caller supplies the
 * current one, so several checks can share the same instant. An absent time means no limit and
 * appears as null in the JSON, which leaves out the password hash and the Telegram id.
 */
#include "accounts/account.h"

#include "util/time_text.h"

#include <QVariant>

namespace {
std::optional<qint64> optionalSeconds(const QVariant& value) {
    // NULL has to be caught first: toLongLong() would turn it into 0, an end time long past,
    // instead of no end at all.
    if (value.isNull())
        return std::nullopt;
    return value.toLongLong();
}
QJsonValue isoOrNull(const std::optional<qint64>& seconds) {
    return seconds ? QJsonValue(isoUtc(*seconds)) : QJsonValue(QJsonValue::Null);
}
} // namespace

bool Account::isPremium(qint64 now) const {
    // The end is exclusive: with premiumUntil 1000 the account is premium at 999 and no longer at
    // 1000.
    return tier == u"premium" && (!premiumUntil || now < *premiumUntil);
}

bool Account::isUsable(qint64 now) const {
    return active && (!expiresAt || now < *expiresAt);
}

QJsonObject Account::profileJson() const {
    return {
        {"id", id},
        {"username", username},
        {"tier", tier},
        {"premium_until", isoOrNull(premiumUntil)},
        {"expires_at", isoOrNull(expiresAt)},
        {"preferred_protocol",
         preferredProtocol ? QJsonValue(*preferredProtocol) : QJsonValue(QJsonValue::Null)},
        {"first_name", firstName},
        {"last_name", lastName},
        {"phone_number", phoneNumber},
        {"is_active", active},
        {"created_at", isoUtc(createdAt)},
    };
}

Account Account::fromRow(const QSqlQuery& row) {
    Account account;
    // Positions follow the order of Account::columns, so a column added or moved there must be
    // changed here too.
    account.id = row.value(0).toLongLong();
    account.username = row.value(1).toString();
    account.passwordHash = row.value(2).toString();
    account.firstName = row.value(3).toString();
    account.lastName = row.value(4).toString();
    account.phoneNumber = row.value(5).toString();
    if (!row.value(6).isNull())
        account.telegramId = row.value(6).toString();
    account.active = row.value(7).toBool();
    account.tier = row.value(8).toString();
    account.premiumUntil = optionalSeconds(row.value(9));
    account.expiresAt = optionalSeconds(row.value(10));
    if (!row.value(11).isNull())
        account.preferredProtocol = row.value(11).toString();
    account.createdAt = row.value(12).toLongLong();
    return account;
}
