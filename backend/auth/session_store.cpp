/*
 * Issues, checks, rotates and removes the access and refresh tokens of sign-in sessions. Clear
 * tokens go to the caller, and the database holds only their digests, so each lookup hashes the
 * presented token first. A refresh marks its token as spent and issues a new pair; presenting a
 * spent token again ends the session, unless it is a quick repeat answered from _recentRotations.
 * Those recent pairs exist only in memory and are lost on restart. Token lookups join the sessions
 * table, so deleting a session is enough to disable its tokens.
 */
#include "auth/session_store.h"

#include "auth/secure_random.h"
#include "storage/database.h"
#include "util/time_text.h"

#include <QLoggingCategory>
#include <QVariant>

Q_LOGGING_CATEGORY(lcSessionStore, "SessionStore")

QJsonObject IssuedTokens::toJson() const {
    // expires_in is a duration in seconds counted from issued_at, not a point in time.
    return {{"access_token", accessToken},
            {"refresh_token", refreshToken},
            {"token_type", "Bearer"},
            {"expires_in", expiresIn},
            {"issued_at", isoUtc(issuedAt)}};
}

IssuedTokens SessionStore::startSession(qint64 userId) {
    Transaction transaction(_db);
    const qint64 sessionId = _db.insert("INSERT INTO sessions(user_id, created_at) VALUES(?, ?)",
                                        {userId, nowSeconds()});
    IssuedTokens tokens = _issue(sessionId);
    // Runs after the insert so that the new session is counted within the limit.
    _retireOldSessions(userId);
    transaction.commit();
    qCInfo(lcSessionStore).noquote() << "✅ session" << sessionId << "started for user" << userId;
    return tokens;
}

IssuedTokens SessionStore::_issue(qint64 sessionId) {
    // One reading of the clock serves both tokens, so their lifetimes start at the issued_at the
    // client is told.
    const qint64 now = nowSeconds();
    IssuedTokens tokens{SecureRandom::token(), SecureRandom::token(), _settings.accessLifetime,
                        now};
    _db.exec("INSERT INTO tokens(hash, session_id, kind, expires_at) VALUES(?, ?, 'access', ?)",
             {secretDigest(tokens.accessToken), sessionId, now + _settings.accessLifetime});
    _db.exec("INSERT INTO tokens(hash, session_id, kind, expires_at) VALUES(?, ?, 'refresh', ?)",
             {secretDigest(tokens.refreshToken), sessionId, now + refreshLifetime});
    return tokens;
}

SessionStore::Access SessionStore::checkAccess(const QString& accessToken) {
    if (accessToken.isEmpty())
        return {AccessStatus::Missing, 0, 0};
    // The kind condition keeps a refresh token from being accepted as an access token.
    QSqlQuery row = _db.exec("SELECT t.expires_at, s.user_id, s.id FROM tokens t "
                             "JOIN sessions s ON s.id = t.session_id "
                             "WHERE t.hash = ? AND t.kind = 'access'",
                             {secretDigest(accessToken)});
    if (!row.next())
        return {AccessStatus::Invalid, 0, 0};
    const Access access{AccessStatus::Valid, row.value(1).toLongLong(), row.value(2).toLongLong()};
    // A token is expired from the very second of expires_at. The user and session ids are still
    // returned, so the caller can tell whose token it was.
    if (nowSeconds() >= row.value(0).toLongLong())
        return {AccessStatus::Expired, access.userId, access.sessionId};
    return access;
}

std::optional<std::pair<IssuedTokens, qint64>> SessionStore::refresh(const QString& refreshToken) {
    if (refreshToken.isEmpty())
        return std::nullopt;
    const QString digest = secretDigest(refreshToken);
    // Entries past their grace time go first, so one found further down was still within its
    // window at this point.
    _recentRotations.removeIf(
        [](const decltype(_recentRotations)::iterator& it) { return it->graceEnds.hasExpired(); });
    Transaction transaction(_db);
    QSqlQuery row = _db.exec("SELECT t.expires_at, t.used_at, s.id, s.user_id FROM tokens t "
                             "JOIN sessions s ON s.id = t.session_id "
                             "WHERE t.hash = ? AND t.kind = 'refresh'",
                             {digest});
    if (!row.next())
        return std::nullopt;
    const qint64 expiresAt = row.value(0).toLongLong();
    // used_at stays NULL until the token has been exchanged once.
    const bool spent = !row.value(1).isNull();
    const qint64 sessionId = row.value(2).toLongLong();
    const qint64 userId = row.value(3).toLongLong();
    // The values have been read out by now; finishing the query releases its cursor before other
    // statements run in the same transaction.
    row.finish();
    if (spent) {
        // The same request again, moments later: the pair it already got, while that pair is
        // still the session's current one.
        const auto recent = _recentRotations.constFind(digest);
        // The pair handed out must itself be unused. If token A was exchanged for B and B for C,
        // presenting A again finds B spent and ends the session, even within the grace time.
        if (recent != _recentRotations.cend() &&
            _db.exec("SELECT 1 FROM tokens WHERE hash = ? AND kind = 'refresh' AND used_at IS NULL",
                     {secretDigest(recent->tokens.refreshToken)})
                .next()) {
            qCInfo(lcSessionStore).noquote()
                << "✅ session" << sessionId << "refresh repeated within the grace window";
            return std::make_pair(recent->tokens, recent->userId);
        }
        qCWarning(lcSessionStore).noquote()
            << "⚠️ spent refresh token presented again → ending session" << sessionId;
        _db.exec("DELETE FROM sessions WHERE id = ?", {sessionId});
        // This path returns nothing to the caller but does change data, so it needs its own commit
        // for the deletion to last.
        transaction.commit();
        _recentRotations.remove(digest);
        return std::nullopt;
    }
    // Tested only after the spent check, so a spent token is recognised as reused even when it has
    // also expired.
    if (nowSeconds() >= expiresAt)
        return std::nullopt;
    // The spent token stays (marked) so that its reuse is recognised; older access tokens of
    // the session stop working with the new pair.
    _db.exec("UPDATE tokens SET used_at = ? WHERE hash = ?", {nowSeconds(), digest});
    // Limited to access tokens: deleting the refresh rows too would remove the mark just set and
    // make a later reuse look like an unknown token.
    _db.exec("DELETE FROM tokens WHERE session_id = ? AND kind = 'access'", {sessionId});
    IssuedTokens tokens = _issue(sessionId);
    transaction.commit();
    // Remembered only after the commit, so memory never offers a pair the database did not keep. A
    // grace of 0 turns repeats off, and any second use then ends the session.
    if (_settings.refreshGraceMs > 0)
        _recentRotations.insert(digest, {tokens, userId, QDeadlineTimer(_settings.refreshGraceMs)});
    qCInfo(lcSessionStore).noquote() << "✅ session" << sessionId << "refreshed";
    return std::make_pair(tokens, userId);
}

void SessionStore::endSession(qint64 sessionId) {
    _db.exec("DELETE FROM sessions WHERE id = ?", {sessionId});
    qCInfo(lcSessionStore).noquote() << "⏹️ session" << sessionId << "ended";
}

void SessionStore::endSessionsOf(qint64 userId) {
    _db.exec("DELETE FROM sessions WHERE user_id = ?", {userId});
}

void SessionStore::purgeExpired() {
    // The same instant decides for all tokens, and the <= matches the >= used in checkAccess and
    // refresh.
    const qint64 now = nowSeconds();
    Transaction transaction(_db);
    // Spent refresh tokens are kept until they would have expired, to recognise their reuse.
    const int tokens =
        _db.exec("DELETE FROM tokens WHERE expires_at <= ?", {now}).numRowsAffected();
    // Must follow the token deletion: a session goes once none of its tokens remain, so one whose
    // access token has expired survives while its refresh token is valid.
    const int sessions =
        _db.exec("DELETE FROM sessions WHERE id NOT IN (SELECT session_id FROM tokens)")
            .numRowsAffected();
    transaction.commit();
    if (tokens > 0 || sessions > 0)
        qCInfo(lcSessionStore).noquote()
            << "⏹️ purged" << tokens << "expired tokens and" << sessions << "sessions";
}

void SessionStore::_retireOldSessions(qint64 userId) {
    // The highest ids are kept as the newest. With maxSessions at 5, a sixth sign-in removes the
    // session with the lowest id. The user id is bound twice, so other users' sessions neither
    // count nor get deleted.
    _db.exec("DELETE FROM sessions WHERE user_id = ? AND id NOT IN "
             "(SELECT id FROM sessions WHERE user_id = ? ORDER BY id DESC LIMIT ?)",
             {userId, userId, _settings.maxSessions});
}
