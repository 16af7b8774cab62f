#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class Database;

// A freshly issued token pair, as login and refresh return it.
struct IssuedTokens {
    QString accessToken;
    QString refreshToken;
    qint64 expiresIn = 0;
    qint64 issuedAt = 0;

    QJsonObject toJson() const;
};

// Sessions and their bearer tokens. Tokens are random, stored only as SHA-256 digests, and a
// refresh token is good for exactly one refresh.
class SessionStore {
public:
    static constexpr qint64 kRefreshLifetime = 7 * 24 * 3600;

    enum class AccessStatus { Missing, Invalid, Expired, Valid };
    struct Access {
        AccessStatus status = AccessStatus::Missing;
        qint64 userId = 0;
        qint64 sessionId = 0;
    };

    SessionStore(Database& db, qint64 accessLifetime) : _db(db), _accessLifetime(accessLifetime) {}

    IssuedTokens startSession(qint64 userId);
    Access checkAccess(const QString& accessToken);
    // Exchanges a refresh token for a new pair in the same session. Gives nothing for an
    // unknown or expired token; a token that was already spent also ends its whole session,
    // since its second use means someone else holds a copy.
    std::optional<std::pair<IssuedTokens, qint64>> refresh(const QString& refreshToken);
    void endSession(qint64 sessionId);
    // Ends every session of a user (the account was disabled or its password replaced).
    void endSessionsOf(qint64 userId);

private:
    IssuedTokens _issue(qint64 sessionId);
    void _forgetExpired();

    Database& _db;
    qint64 _accessLifetime;
};
