#pragma once

#include "models/auth_tokens.h"
#include "test_https_server.h"

#include <chrono>
#include <functional>

// Plays the backend's session endpoints on the scripted server: login, single-use refresh
// tokens, logout, and GET /me, which checks the bearer token the way the backend does.
// Answers queued on the server for a route (enqueue) still come first.
class SessionBackend {
public:
    static inline const QString username = QStringLiteral("zelmora-user");
    static inline const QString password = QStringLiteral("  pass word  ");

    explicit SessionBackend(TestHttpsServer& server);

    // Makes a new current pair, as a login would, and returns it issued at `issuedAt`
    // (old issue times make a pair that the client sees as expiring).
    AuthTokens issue(QDateTime issuedAt = QDateTime::currentDateTime(), qint64 expiresIn = 1800);

    // Every token value handed out so far, for searching logs.
    const QStringList& issuedTokens() const { return _issuedTokens; }

    QString access;
    QString refresh;
    // The current access token is reported expired (AUTH_EXPIRED) by /me.
    bool accessExpired = false;
    // How long /me and logout take to answer, and how long a refresh takes.
    std::chrono::milliseconds delay{0};
    std::chrono::milliseconds refreshDelay{0};
    // What new pairs carry: the access lifetime, and issued_at in the backend's time (none:
    // no issued_at, the client counts from its own clock).
    qint64 accessLifetime = 1800;
    std::function<QDateTime()> issuedAt;
    int refreshCalls = 0;
    int loginCalls = 0;
    int logoutCalls = 0;

private:
    ScriptedAnswer answerLogin(const RecordedRequest& request);
    ScriptedAnswer answerRefresh(const RecordedRequest& request);
    ScriptedAnswer answerMe(const RecordedRequest& request);
    ScriptedAnswer answerLogout(const RecordedRequest& request);
    ScriptedAnswer rotate();
    QString bearerOf(const RecordedRequest& request) const;

    int _serial = 0;
    QStringList _issuedTokens;
};
