#pragma once

#include "models/auth_tokens.h"
#include "services/http/http_client.h"
#include "services/token_storage.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// Exchanges the refresh token for a new pair, one exchange at a time, and ends the session
// when the backend or the clock says the refresh token is no longer good. Talks to the backend
// through a client of its own without interceptors, so refreshing never waits behind the
// requests it is refreshing for.
class TokenRefresher : public QObject {
    Q_OBJECT
public:
    // How long before the access token runs out a refresh is due. The scheduler arms its
    // timer from the same figure, so a tick it starts always finds a refresh due.
    static constexpr std::chrono::seconds refreshLead{120};

    explicit TokenRefresher(std::shared_ptr<TokenStorage> storage, Clock& clock = Clock::system(),
                            HttpClientSettings settings = HttpClientSettings::defaults());
    ~TokenRefresher() override;

    // The new pair, the stored one when another caller already refreshed (the stored access
    // token differs from `usedAccessToken`), or none. Callers arriving while an exchange runs
    // share its result.
    QCoro::Task<std::optional<AuthTokens>> refresh(std::optional<QString> usedAccessToken = {});
    // Refreshes only when less than refreshLead of access time remains.
    QCoro::Task<std::optional<AuthTokens>> refreshIfNeeded();
    // Deletes the stored pair, then notifies sessionExpired. No backend call.
    QCoro::Task<void> endSession();

signals:
    void sessionExpired();

private:
    class InFlight;
    QCoro::Task<std::optional<AuthTokens>> _doRefresh(AuthTokens tokens);
    QCoro::Task<std::optional<AuthTokens>> _storeUnlessSessionChanged(AuthTokens used,
                                                                      AuthTokens fresh);
    QCoro::Task<void> _endSessionOf(QString refreshToken);

    std::shared_ptr<TokenStorage> _storage;
    Clock& _clock;
    HttpClient _client;
    std::shared_ptr<InFlight> _inFlight;
};
