#pragma once

#include "models/auth_tokens.h"
#include "services/api_client.h"
#include "services/token_refresher.h"
#include "services/token_storage.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// The three session operations against the backend and the token store: login, logout and
// restoring a stored session at start. Passes the refresher's session-expired notification on.
class AuthService : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds loginTimeout{30};

    AuthService(std::shared_ptr<ApiClient> api, std::shared_ptr<TokenStorage> storage,
                std::shared_ptr<TokenRefresher> sessionExpiredSource,
                Clock& clock = Clock::system());

    // Stores and returns the new pair; throws ApiException, FormatException or
    // SecureStoreError, and then nothing is stored.
    QCoro::Task<AuthTokens> login(QString username, QString password);
    // Ends the session on the server when it can and always deletes the stored pair.
    QCoro::Task<void> logout();
    // The stored pair unless there is none or its refresh token has run out (then deleted).
    QCoro::Task<std::optional<AuthTokens>> restoreSession();

signals:
    void sessionExpired();

private:
    std::shared_ptr<ApiClient> _api;
    std::shared_ptr<TokenStorage> _storage;
    std::shared_ptr<TokenRefresher> _sessionExpiredSource;
    Clock& _clock;
};
