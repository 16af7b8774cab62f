#include "models/auth_tokens.h"

#include "utils/errors/format_exception.h"

#include <QJsonValue>

#include <cmath>

namespace {

QString requiredToken(const QJsonObject& json, const QString& key) {
    const QJsonValue value = json.value(key);
    if (!value.isString() || value.toString().isEmpty())
        throw FormatException(key + QStringLiteral(" missing"));
    return value.toString();
}

// Out of this range a value cannot be a lifetime, and the stored form (a JSON number) would not
// hold it exactly: the pair written would read back different.
constexpr qint64 expiresInLimit = 1'000'000'000'000'000;

// A number's integer part, or a decimal integer in text; anything else gives the default.
qint64 readExpiresIn(const QJsonValue& value) {
    if (value.isDouble()) {
        const double seconds = std::trunc(value.toDouble());
        // Not finite or out of range: keep the default instead of overflowing the conversion.
        if (std::isfinite(seconds) && std::abs(seconds) < double(expiresInLimit))
            return static_cast<qint64>(seconds);
        return AuthTokens::defaultExpiresIn;
    }
    bool ok = false;
    const qint64 parsed = value.isString() ? value.toString().toLongLong(&ok, 10) : 0;
    return ok && parsed > -expiresInLimit && parsed < expiresInLimit ? parsed
                                                                     : AuthTokens::defaultExpiresIn;
}

QDateTime readIssuedAt(const QJsonValue& value, const Clock& clock) {
    if (value.isString()) {
        const QDateTime parsed = QDateTime::fromString(value.toString(), Qt::ISODateWithMs);
        if (parsed.isValid())
            return parsed;
    }
    return clock.now().toLocalTime();
}

// ISO 8601 with milliseconds; "Z" for a UTC time, no suffix for a local one. A time with
// another offset is written as its UTC equivalent.
QString isoText(const QDateTime& time) {
    if (time.timeSpec() == Qt::LocalTime)
        return time.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return time.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + u'Z';
}

} // namespace

AuthTokens::AuthTokens(QString accessToken, QString refreshToken, qint64 expiresIn,
                       QDateTime issuedAt)
    : _accessToken(std::move(accessToken)), _refreshToken(std::move(refreshToken)),
      _expiresIn(expiresIn), _issuedAt(std::move(issuedAt)) {}

AuthTokens AuthTokens::fromJson(const QJsonObject& json, const Clock& clock) {
    QString access = requiredToken(json, QStringLiteral("access_token"));
    QString refresh = requiredToken(json, QStringLiteral("refresh_token"));
    return AuthTokens(std::move(access), std::move(refresh),
                      readExpiresIn(json.value(QStringLiteral("expires_in"))),
                      readIssuedAt(json.value(QStringLiteral("issued_at")), clock));
}

QJsonObject AuthTokens::toJson() const {
    return QJsonObject{
        {QStringLiteral("access_token"), _accessToken},
        {QStringLiteral("refresh_token"), _refreshToken},
        {QStringLiteral("expires_in"), _expiresIn},
        {QStringLiteral("issued_at"), isoText(_issuedAt)},
    };
}

QDateTime AuthTokens::accessExpiresAt() const {
    return _issuedAt.addSecs(_expiresIn);
}

bool AuthTokens::expiresWithin(std::chrono::seconds margin, const Clock& clock) const {
    return clock.now() > accessExpiresAt().addSecs(-margin.count());
}

bool AuthTokens::isAccessExpired(const Clock& clock) const {
    return expiresWithin(accessMargin, clock);
}

QDateTime AuthTokens::refreshExpiresAt() const {
    return _issuedAt.addSecs(refreshLifetime.count());
}

bool AuthTokens::isRefreshExpired(const Clock& clock) const {
    return clock.now() > refreshExpiresAt();
}

QString AuthTokens::toString() const {
    return QStringLiteral("AuthTokens(expiresIn: %1, issuedAt: %2)")
        .arg(_expiresIn)
        .arg(isoText(_issuedAt));
}
