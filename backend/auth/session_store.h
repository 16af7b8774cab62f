#pragma once

#include <QDeadlineTimer>
#include <QHash>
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
// refresh token is good for one refresh: shortly after it was spent (the grace window) the same
// token is answered with the same new pair, since an HTTP stack may send a refresh twice when a
// connection drops before the answer; later, or once that new pair was itself spent, its reuse
// ends the session. Each account keeps at most `maxSessions` sessions, the oldest go first.
class SessionStore {
public:
    static constexpr qint64 refreshLifetime = 7 * 24 * 3600;

    struct Settings {
        qint64 accessLifetime = 1800;  // seconds
        qint64 refreshGraceMs = 30000; // 0: no grace
        int maxSessions = 10;          // per account
    };

    enum class AccessStatus { Missing, Invalid, Expired, Valid };
    struct Access {
        AccessStatus status = AccessStatus::Missing;
        qint64 userId = 0;
        qint64 sessionId = 0;
    };

    SessionStore(Database& db, Settings settings) : _db(db), _settings(settings) {}

    IssuedTokens startSession(qint64 userId);
    Access checkAccess(const QString& accessToken);
    // Exchanges a refresh token for a new pair in the same session. Gives nothing for an
    // unknown or expired token; a token that was already spent, outside the grace window,
    // also ends its whole session, since its second use means someone else holds a copy.
    std::optional<std::pair<IssuedTokens, qint64>> refresh(const QString& refreshToken);
    void endSession(qint64 sessionId);
    // Ends every session of a user (the account was disabled or its password replaced).
    void endSessionsOf(qint64 userId);
    // Removes expired tokens and the sessions left without any (run on a timer).
    void purgeExpired();

private:
    // A rotation still inside the grace window: the pair it handed out, by the spent token.
    struct Rotation {
        IssuedTokens tokens;
        qint64 userId = 0;
        QDeadlineTimer graceEnds;
    };

    IssuedTokens _issue(qint64 sessionId);
    void _retireOldSessions(qint64 userId);

    Database& _db;
    Settings _settings;
    QHash<QString, Rotation> _recentRotations; // by digest of the spent refresh token
};
