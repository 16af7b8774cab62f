#pragma once

#include "utils/async/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <optional>

// The signed-in account as the backend describes it: name, subscription tier and its end.
struct UserProfile {
    qint64 id = 0;
    QString username;
    // Lower-cased; "free" when the backend names none.
    QString tier = QStringLiteral("free");
    std::optional<QDateTime> premiumUntil;
    std::optional<QDateTime> expiresAt;
    std::optional<QString> preferredProtocol;

    // Never fails: every field has a default.
    static UserProfile fromJson(const QJsonObject& json);

    // An ISO 8601 date-time text; none for anything else or a text that does not parse.
    // A zone designator ("Z", "+03:00") gives a UTC date-time, none gives a local one; the
    // result is not converted further.
    static std::optional<QDateTime> parseDate(const QJsonValue& value);

    // Premium tier and either no end date or an end date still ahead of the clock's now.
    bool isPremium(const Clock& clock = Clock::system()) const;

    // "UserProfile(<username>, <tier>)" for log lines.
    QString toString() const;

    // Date-times are equal when they are the same instant and both UTC or both local.
    bool operator==(const UserProfile& other) const;
};

// The same instant and the same kind (UTC or local); QDateTime's own == looks at the instant only.
bool sameDateTime(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b);
