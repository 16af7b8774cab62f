/*
 * Adds the sign-in, sign-out and token-refresh routes. Sign-in is deferred: login() checks the
 * body, asks the throttle for a wait, then hands the password to the key-derivation pool, and the
 * reply goes out from the pool's callback through finishLogin(). Sign-out and refresh answer
 * within the handler. Errors found before queueing are thrown straight from login(); later ones
 * are thrown inside the function given to Router::guarded, whose result is passed to respond.
 */
#include "accounts/account_store.h"
#include "auth/kdf_pool.h"
#include "auth/login_throttle.h"
#include "auth/session_store.h"
#include "http/api_error.h"
#include "http/router.h"
#include "routes/authenticate.h"
#include "routes/backend_context.h"
#include "routes/routes.h"
#include "util/time_text.h"

namespace {
// Has to equal the login path registered in addAuthRoutes(), since the deferred reply gives it to
// Router::guarded as this route's path.
const QString loginPath = QString::fromLatin1(apiPrefix) + "/oauth/zelmora/login";

ApiError unavailable(qint64 waitMs) {
    // Milliseconds are rounded up to whole seconds, so a client that obeys the header does not
    // come back early: 1500 gives (1500 + 999) / 1000 = 2. The lower bound of 1 keeps a zero wait
    // from inviting an immediate retry.
    return ApiError(429, "AUTH_UNAVAILABLE",
                    "Too many failed sign-ins; try again after the time in Retry-After")
        .withRetryAfter(std::max<qint64>(1, (waitMs + 999) / 1000));
}

// The account's state is told only to someone who knows its password.
ApiReply finishLogin(BackendContext& context, qint64 accountId) {
    // Read again: the account may have changed while its password was checked.
    const std::optional<Account> account = context.accounts.byId(accountId);
    // An account removed during the check gets the same answer as a wrong password.
    if (!account)
        throw ApiError(401, "LOGIN_INVALID", "Invalid username or password");
    if (!account->isUsable(nowSeconds()))
        throw ApiError(403, "ACCOUNT_INACTIVE", "This account is disabled");
    if (!account->isLinked())
        throw ApiError(403, "USER_NOT_LINKED", "This account is not linked to the Telegram bot");
    return ApiReply::ok(context.sessions.startSession(account->id).toJson(), "Logged in");
}

// The password check runs on the key-derivation workers; everything else, the database
// included, stays on the server's thread.
void login(const ApiRequest& request, const Router::Respond& respond, BackendContext& context) {
    const QJsonObject body = request.jsonBody();
    const QJsonValue username = body.value("username");
    const QJsonValue password = body.value("password");
    QJsonObject errors;
    // The name is trimmed but the password is not, because spaces may be part of it. Both fields
    // are checked before throwing, so one reply reports both errors.
    if (!username.isString() || username.toString().trimmed().isEmpty())
        errors.insert("username", "Username is required");
    if (!password.isString() || password.toString().isEmpty())
        errors.insert("password", "Password is required");
    if (!errors.isEmpty())
        throw ApiError(422, "VALIDATION_ERROR", "Invalid user data", errors);

    const QString name = username.toString().trimmed();
    const QHostAddress peer = request.peer();
    if (const qint64 wait = context.throttle.waitMs(name, peer); wait > 0)
        throw unavailable(wait);
    // Tested before admit(), so a request turned away because the pool is full is not entered in
    // the throttle.
    if (!context.kdf.hasRoom())
        throw ApiError(503, "AUTH_UNAVAILABLE", "Sign-in is busy; try again shortly")
            .withRetryAfter(1);

    const std::optional<Account> account = context.accounts.byUsername(name);
    // 0 marks an unknown name. Such a request still goes through verify(), with an empty hash, so
    // it takes the same route and gets the same 401 as a wrong password.
    const qint64 accountId = account ? account->id : 0;
    context.throttle.admit(name, peer);
    // The callback outlives this call, so it copies respond, the name, the peer and the id, and
    // does not touch request. Only context is held by reference, and it has to live until the pool
    // has finished.
    const bool queued = context.kdf.verify(
        password.toString(), account ? account->passwordHash : QString(),
        [&context, respond, name, peer, accountId](std::optional<bool> matches) {
            respond(Router::guarded(
                [&]() -> ApiReply {
                    // An empty optional means the check gave no verdict, which is reported as a
                    // server error and not as a wrong password.
                    if (!matches)
                        throw ApiError(500, "INTERNAL_ERROR", "Internal server error");
                    if (!*matches || accountId == 0)
                        throw ApiError(401, "LOGIN_INVALID", "Invalid username or password");
                    // Comes before finishLogin(), so a correct password counts as a success for
                    // the throttle even when the account then turns out to be disabled or
                    // unlinked.
                    context.throttle.succeeded(name, peer);
                    return finishLogin(context, accountId);
                },
                loginPath));
        });
    if (!queued) // cannot happen after hasRoom(), but a request must never go unanswered
        throw ApiError(503, "AUTH_UNAVAILABLE", "Sign-in is busy; try again shortly")
            .withRetryAfter(1);
}

ApiReply logout(const ApiRequest& request, BackendContext& context) {
    const Caller caller = authenticate(request, context);
    context.sessions.endSession(caller.sessionId);
    return ApiReply::ok(QJsonObject{}, "Logged out");
}

ApiReply refresh(const ApiRequest& request, BackendContext& context) {
    const QJsonValue token = request.jsonBody().value("refresh_token");
    if (!token.isString() || token.toString().isEmpty())
        throw ApiError(422, "VALIDATION_ERROR", "Invalid user data",
                       {{"refresh_token", "Field required"}});
    const auto refreshed = context.sessions.refresh(token.toString());
    if (!refreshed)
        throw ApiError(401, "REFRESH_INVALID", "Refresh token is invalid, expired or already used");
    const auto& [tokens, userId] = *refreshed;
    const std::optional<Account> account = context.accounts.byId(userId);
    // By now refresh() has already produced a new token pair. Ending the user's sessions before
    // throwing means that pair is neither returned nor left with a live session.
    if (!account || !account->isUsable(nowSeconds())) {
        // A disabled account loses its sessions; signing in again tells the user why.
        context.sessions.endSessionsOf(userId);
        throw ApiError(401, "REFRESH_INVALID", "Refresh token is invalid, expired or already used");
    }
    return ApiReply::ok(tokens.toJson(), "Tokens refreshed");
}
} // namespace

void addAuthRoutes(Router& router, BackendContext& context) {
    const QString base = QString::fromLatin1(apiPrefix) + "/oauth/zelmora";
    router.addDeferred(Router::Method::Post, base + "/login",
                       [&context](const ApiRequest& r, const Router::Respond& respond) {
                           login(r, respond, context);
                       });
    router.add(Router::Method::Post, base + "/logout",
               [&context](const ApiRequest& r) { return logout(r, context); });
    router.add(Router::Method::Post, base + "/refresh",
               [&context](const ApiRequest& r) { return refresh(r, context); });
}
