#include "accounts/account_store.h"
#include "auth/password_hasher.h"
#include "auth/session_store.h"
#include "http/api_error.h"
#include "http/router.h"
#include "routes/authenticate.h"
#include "routes/backend_context.h"
#include "routes/routes.h"
#include "util/time_text.h"

namespace {
ApiReply login(const ApiRequest& request, BackendContext& context) {
    const QJsonObject body = request.jsonBody();
    const QJsonValue username = body.value("username");
    const QJsonValue password = body.value("password");
    QJsonObject errors;
    if (!username.isString() || username.toString().trimmed().isEmpty())
        errors.insert("username", "Username is required");
    if (!password.isString() || password.toString().isEmpty())
        errors.insert("password", "Password is required");
    if (!errors.isEmpty())
        throw ApiError(422, "VALIDATION_ERROR", "Invalid user data", errors);

    const std::optional<Account> account =
        context.accounts.byUsername(username.toString().trimmed());
    if (!account) {
        context.hasher.spendVerificationTime(password.toString());
        throw ApiError(401, "LOGIN_INVALID", "Invalid username or password");
    }
    if (!context.hasher.verify(password.toString(), account->passwordHash))
        throw ApiError(401, "LOGIN_INVALID", "Invalid username or password");
    // The account's state is told only to someone who knows its password.
    if (!account->isUsable(nowSeconds()))
        throw ApiError(403, "ACCOUNT_INACTIVE", "This account is disabled");
    if (!account->isLinked())
        throw ApiError(403, "USER_NOT_LINKED", "This account is not linked to the Telegram bot");
    return ApiReply::ok(context.sessions.startSession(account->id).toJson(), "Logged in");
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
    if (!account || !account->isUsable(nowSeconds())) {
        // A disabled account loses its sessions; signing in again tells the user why.
        context.sessions.endSessionsOf(userId);
        throw ApiError(401, "REFRESH_INVALID", "Refresh token is invalid, expired or already used");
    }
    return ApiReply::ok(tokens.toJson(), "Tokens refreshed");
}
} // namespace

void addAuthRoutes(Router& router, BackendContext& context) {
    const QString base = QString::fromLatin1(kApiPrefix) + "/oauth/zelmora";
    router.add(Router::Method::Post, base + "/login",
               [&context](const ApiRequest& r) { return login(r, context); });
    router.add(Router::Method::Post, base + "/logout",
               [&context](const ApiRequest& r) { return logout(r, context); });
    router.add(Router::Method::Post, base + "/refresh",
               [&context](const ApiRequest& r) { return refresh(r, context); });
}
