/*
 * Logs in and out and restores a session, keeping the token store in step with the outcome. login
 * writes a pair only after the reply has been parsed, logout clears the store whether or not the
 * server agreed, and restoreSession drops a pair that can no longer be refreshed. Each coroutine
 * first copies the pointers it needs, so it does not depend on the service after a wait.
 */
#include "services/auth_service.h"

#include "constants.h"
#include "utils/errors/api_exception.h"
#include "utils/text/unicode_text.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuthService, "AuthService")

AuthService::AuthService(std::shared_ptr<ApiClient> api, std::shared_ptr<TokenStorage> storage,
                         std::shared_ptr<TokenRefresher> sessionExpiredSource, Clock& clock)
    : _api(std::move(api)), _storage(std::move(storage)),
      _sessionExpiredSource(std::move(sessionExpiredSource)), _clock(clock) {
    connect(_sessionExpiredSource.get(), &TokenRefresher::sessionExpired, this,
            &AuthService::sessionExpired);
}

QCoro::Task<AuthTokens> AuthService::login(QString username, QString password) {
    auto api = _api;
    auto storage = _storage;
    const Clock& clock = _clock;
    // Only the username is trimmed; spaces in a password may be part of it.
    const QJsonObject body{
        {QStringLiteral("username"), UnicodeText::trimmed(username)},
        {QStringLiteral("password"), password},
    };
    // Must be a named local, because the post overload that takes temporary options is deleted.
    const ApiCallOptions options{.requiresAuth = false, .timeout = loginTimeout};
    const ApiResponse response = co_await api->post(ApiConstants::login, body, options);
    AuthTokens tokens = AuthTokens::fromJson(response.dataAsMap(), clock);
    co_await storage->write(tokens);
    qCInfo(lcAuthService) << "✅ logged in";
    co_return tokens;
}

QCoro::Task<void> AuthService::logout() {
    auto api = _api;
    auto storage = _storage;
    if (!co_await storage->read()) {
        qCInfo(lcAuthService) << "no stored session; nothing to log out";
        co_return;
    }
    std::exception_ptr otherFailure;
    // An ApiException is only logged; any other failure is kept and rethrown once the store is
    // cleared.
    try {
        co_await api->post(ApiConstants::logout);
        qCInfo(lcAuthService) << "✅ logged out on server";
    } catch (const ApiException& e) {
        qCWarning(lcAuthService).noquote()
            << "⚠️ server logout failed, clearing locally anyway:" << e.toString();
    } catch (...) {
        otherFailure = std::current_exception();
    }
    // Stands outside the handlers because they cannot contain co_await, and so runs on both paths.
    co_await storage->clear();
    if (otherFailure)
        std::rethrow_exception(otherFailure);
}

QCoro::Task<std::optional<AuthTokens>> AuthService::restoreSession() {
    auto storage = _storage;
    const Clock& clock = _clock;
    std::optional<AuthTokens> stored = co_await storage->read();
    if (!stored)
        co_return std::nullopt;
    // An expired access token alone does not matter here: AuthInterceptor refreshes it before the
    // next authorized request.
    if (stored->isRefreshExpired(clock)) {
        qCInfo(lcAuthService) << "stored refresh token expired → clearing";
        co_await storage->clear();
        co_return std::nullopt;
    }
    co_return stored;
}
