/*
 * Keeps one current pair of access and refresh tokens and answers the session routes of the test
 * server from it. Login and refresh replace the pair through rotate(), /me and logout compare the
 * bearer token with it, and logout empties it. Refusals are envelopes with an `error_code`.
 */
#include "session_backend.h"

#include "constants.h"

#include <QJsonObject>
#include <QUuid>

namespace {

ScriptedAnswer refusal(int status, const char* errorCode) {
    return ScriptedAnswer::envelope(status, QStringLiteral("refused"),
                                    QJsonObject{{"error_code", QString::fromLatin1(errorCode)}});
}

} // namespace

// The handlers hold `this`, so this object must live for as long as the server can still call its
// routes.
SessionBackend::SessionBackend(TestHttpsServer& server) {
    server.route("POST", ApiConstants::login,
                 [this](const RecordedRequest& r) { return answerLogin(r); });
    server.route("POST", ApiConstants::refresh,
                 [this](const RecordedRequest& r) { return answerRefresh(r); });
    server.route("GET", ApiConstants::me, [this](const RecordedRequest& r) { return answerMe(r); });
    server.route("POST", ApiConstants::logout,
                 [this](const RecordedRequest& r) { return answerLogout(r); });
}

AuthTokens SessionBackend::issue(QDateTime issuedAt, qint64 expiresIn) {
    rotate();
    return AuthTokens(access, refresh, expiresIn, std::move(issuedAt));
}

// Overwriting both strings is what makes refresh tokens single-use: after the change from ref1-…
// to ref2-…, the first one no longer matches and is refused. The new access token also starts out
// unexpired.
ScriptedAnswer SessionBackend::rotate() {
    ++_serial;
    const QString unique = QUuid::createUuid().toString(QUuid::WithoutBraces);
    access = QStringLiteral("acc%1-%2").arg(_serial).arg(unique);
    refresh = QStringLiteral("ref%1-%2").arg(_serial).arg(unique);
    accessExpired = false;
    _issuedTokens << access << refresh;
    QJsonObject pair{
        {"access_token", access}, {"refresh_token", refresh}, {"expires_in", accessLifetime}};
    if (issuedAt)
        pair.insert("issued_at", issuedAt().toUTC().toString(Qt::ISODateWithMs));
    return ScriptedAnswer::envelope(200, QStringLiteral("ok"), pair);
}

QString SessionBackend::bearerOf(const RecordedRequest& request) const {
    const auto header = request.header("Authorization");
    if (!header || !header->startsWith("Bearer "))
        return {};
    // Skips the 7 characters of "Bearer ", whose case must match exactly.
    return QString::fromUtf8(header->mid(7));
}

ScriptedAnswer SessionBackend::answerLogin(const RecordedRequest& request) {
    ++loginCalls;
    const QJsonObject body = request.json().toObject();
    if (body.value("username").toString() != username ||
        body.value("password").toString() != password)
        return refusal(401, "LOGIN_INVALID");
    return rotate();
}

ScriptedAnswer SessionBackend::answerRefresh(const RecordedRequest& request) {
    ++refreshCalls;
    if (request.header("Authorization"))
        return refusal(400, "VALIDATION_ERROR"); // the refresh call never carries one
    // After logout `refresh` is empty. Without the first test, a request sending an empty token
    // would match it and get a new pair.
    if (refresh.isEmpty() || request.json().toObject().value("refresh_token") != refresh)
        return refusal(401, "REFRESH_INVALID").after(refreshDelay);
    // The pair changes now and just the answer is delayed, so the old access token is already
    // invalid at /me while the client waits.
    return rotate().after(refreshDelay);
}

ScriptedAnswer SessionBackend::answerMe(const RecordedRequest& request) {
    const QString bearer = bearerOf(request);
    if (bearer.isEmpty())
        return refusal(401, "AUTH_MISSING").after(delay);
    // Tested before expiry: a replaced token is AUTH_INVALID even while `accessExpired` is set,
    // and AUTH_EXPIRED is kept for the current one.
    if (bearer != access)
        return refusal(401, "AUTH_INVALID").after(delay);
    if (accessExpired)
        return refusal(401, "AUTH_EXPIRED").after(delay);
    return ScriptedAnswer::envelope(200, "ok", QJsonObject{{"username", username}}).after(delay);
}

ScriptedAnswer SessionBackend::answerLogout(const RecordedRequest& request) {
    ++logoutCalls;
    // A missing header gives an empty bearer, which would equal a cleared `access`; the second
    // test refuses that. Expiry is not looked at here.
    if (bearerOf(request) != access || access.isEmpty())
        return refusal(401, "AUTH_INVALID").after(delay);
    access.clear();
    refresh.clear();
    return ScriptedAnswer::envelope(200, "logged out").after(delay);
}
