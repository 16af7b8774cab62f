#pragma once

#include "utils/async/clock.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <chrono>

// The session's bearer token pair with its timing. Immutable; compared by all four fields.
// Its text form never contains either token.
class AuthTokens {
public:
    static constexpr std::chrono::seconds accessMargin{30};
    // The backend does not send the refresh token's lifetime; the client assumes seven days.
    static constexpr std::chrono::seconds refreshLifetime{604800};
    static constexpr qint64 defaultExpiresIn = 1800;

    AuthTokens(QString accessToken, QString refreshToken, qint64 expiresIn, QDateTime issuedAt);

    // Lenient reader of the backend's token object (also the stored form). Throws
    // FormatException "access_token missing" / "refresh_token missing". Without a usable
    // issued_at the pair counts as issued at `clock`'s now.
    static AuthTokens fromJson(const QJsonObject& json, const Clock& clock = Clock::system());
    QJsonObject toJson() const;

    const QString& accessToken() const { return _accessToken; }
    const QString& refreshToken() const { return _refreshToken; }
    qint64 expiresIn() const { return _expiresIn; }
    const QDateTime& issuedAt() const { return _issuedAt; }

    QDateTime accessExpiresAt() const;
    // True when now is strictly after accessExpiresAt - margin.
    bool expiresWithin(std::chrono::seconds margin, const Clock& clock = Clock::system()) const;
    bool isAccessExpired(const Clock& clock = Clock::system()) const;
    QDateTime refreshExpiresAt() const;
    bool isRefreshExpired(const Clock& clock = Clock::system()) const;

    // "AuthTokens(expiresIn: <n>, issuedAt: <ISO 8601>)"
    QString toString() const;

    bool operator==(const AuthTokens& other) const = default;

private:
    QString _accessToken;
    QString _refreshToken;
    qint64 _expiresIn;
    QDateTime _issuedAt;
};
