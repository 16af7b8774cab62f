/*
 * Turns the backend's account JSON into a UserProfile and answers what can be asked of it.
 * fromJson sends the id through readId, both dates through parseDate and the texts through the
 * JsonFields helpers, so one unreadable date costs only that field. parseDate leaves the work to
 * parseIso8601, which matches one shared pattern and then checks the calendar itself. VpnKey reads
 * its dates through parseDate too, so a change to the accepted forms reaches both models.
 */
#include "models/user_profile.h"

#include "utils/text/json_fields.h"
#include "utils/text/json_text.h"

#include <QRegularExpression>

namespace {

// Tries a number first, then null or undefined, then the value's text. The text must be a whole
// decimal number once trimmed: "42 " gives 42, while "4x" or a number beyond 64 bits gives 0.
qint64 readId(const QJsonValue& value) {
    if (auto number = JsonFields::truncatedNumber(value))
        return *number;
    if (value.isNull() || value.isUndefined())
        return 0;
    bool ok = false;
    const qint64 parsed = jsonText(value).trimmed().toLongLong(&ok, 10);
    return ok ? parsed : 0;
}

// Extended and basic forms, a space or "T" between date and time, optional seconds and fraction,
// "Z" or a +hh[:mm] offset.
const QRegularExpression& isoPattern() {
    // parseIso8601 reads the groups by number: 1 to 3 date, 4 to 6 time, 7 fraction, 8 the whole
    // zone, 9 its sign, 10 and 11 its hours and minutes. A new capturing group would shift them.
    // The zone sits inside the optional time part, so a bare date cannot carry one.
    static const QRegularExpression pattern(
        QStringLiteral(R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d))"
                       R"((?:[Tt ](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?)"
                       R"(( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
    return pattern;
}

int capturedInt(const QRegularExpressionMatch& match, int group) {
    // An optional group that took no part captures as empty and counts as 0, so "2024-05-01 10" is
    // read as 10:00:00.
    return match.captured(group).isEmpty() ? 0 : match.captured(group).toInt();
}

std::optional<QDateTime> parseIso8601(const QString& text) {
    const QRegularExpressionMatch match = isoPattern().match(text);
    if (!match.hasMatch())
        return std::nullopt;

    const QDate date(match.captured(1).toInt(), match.captured(2).toInt(),
                     match.captured(3).toInt());
    // Only the first three fraction digits fit a millisecond; the rest is dropped.
    const QString fraction = match.captured(7);
    // Padding goes on the right because these are decimal places: "5" becomes "500", so .5 is 500
    // ms, and "123456" is cut to 123.
    const int millis = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, '0').toInt();
    const QTime time(capturedInt(match, 4), capturedInt(match, 5), capturedInt(match, 6), millis);
    // The pattern only counts digits; month 13, 30 February or hour 24 get this far and are turned
    // away here.
    if (!date.isValid() || !time.isValid())
        return std::nullopt;

    if (match.captured(8).isEmpty()) {
        const QDateTime local(date, time, Qt::LocalTime);
        return local.isValid() ? std::optional(local) : std::nullopt;
    }
    int offsetMinutes = 0;
    // "Z" fills group 8 but not the sign in group 9, so the offset stays 0.
    if (!match.captured(9).isEmpty()) {
        const int hours = capturedInt(match, 10);
        const int minutes = capturedInt(match, 11);
        if (hours > 23 || minutes > 59)
            return std::nullopt;
        offsetMinutes = (hours * 60 + minutes) * (match.captured(9) == QLatin1String("-") ? -1 : 1);
    }
    // The written time is ahead of UTC by the offset, hence the minus: 12:00+03:00 has 180 minutes
    // and becomes 09:00 UTC, 12:00-02:30 becomes 14:30.
    const QDateTime utc = QDateTime(date, time, Qt::UTC).addSecs(-qint64(offsetMinutes) * 60);
    return utc.isValid() ? std::optional(utc) : std::nullopt;
}

} // namespace

UserProfile UserProfile::fromJson(const QJsonObject& json) {
    UserProfile profile;
    profile.id = readId(json.value(QStringLiteral("id")));
    profile.username = JsonFields::textOr(json.value(QStringLiteral("username")), QString());
    // Lower-casing here is what lets isPremium compare with "premium" exactly.
    profile.tier =
        JsonFields::textOr(json.value(QStringLiteral("tier")), QStringLiteral("free")).toLower();
    profile.premiumUntil = parseDate(json.value(QStringLiteral("premium_until")));
    profile.expiresAt = parseDate(json.value(QStringLiteral("expires_at")));
    profile.preferredProtocol =
        JsonFields::optionalTextOf(json.value(QStringLiteral("preferred_protocol")));
    return profile;
}

std::optional<QDateTime> UserProfile::parseDate(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    return parseIso8601(value.toString());
}

bool UserProfile::isPremium(const Clock& clock) const {
    if (tier != QLatin1String("premium"))
        return false;
    // The comparison is strict: at the very instant of premiumUntil the tier has already ended.
    return !premiumUntil || clock.now() < *premiumUntil;
}

QString UserProfile::toString() const {
    return QStringLiteral("UserProfile(%1, %2)").arg(username, tier);
}

bool UserProfile::operator==(const UserProfile& other) const {
    return id == other.id && username == other.username && tier == other.tier &&
           sameDateTime(premiumUntil, other.premiumUntil) &&
           sameDateTime(expiresAt, other.expiresAt) && preferredProtocol == other.preferredProtocol;
}

bool sameDateTime(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b) {
    // Two missing dates are equal, one missing date is not; past this check both can be
    // dereferenced.
    if (!a || !b)
        return !a && !b;
    return a->timeSpec() == b->timeSpec() && *a == *b;
}
