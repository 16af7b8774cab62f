#pragma once

#include "services/http/http_client.h"
#include "services/http/interceptor.h"
#include "services/token_refresher.h"
#include "services/token_storage.h"
#include "utils/async/async_mutex.h"

#include <memory>

// Authorizes the requests of ApiClient: attaches the access token (refreshing it first when it
// is about to run out) and, after a 401, sends the request once more with a newer pair.
// Queued: the request step takes one request at a time, the failure step one failure at a
// time, independently. Only the decisions are queued; the exchanges themselves overlap.
class AuthInterceptor : public Interceptor {
public:
    AuthInterceptor(std::shared_ptr<TokenRefresher> refresher,
                    std::shared_ptr<TokenStorage> storage, Clock& clock = Clock::system(),
                    HttpClientSettings settings = HttpClientSettings::defaults());
    ~AuthInterceptor() override;

    QCoro::Task<RequestOutcome> onRequest(HttpRequest request) override;
    QCoro::Task<FailureOutcome> onError(HttpFailure failure) override;

    // The failure a request gets when it cannot be authorized because the refresh before it
    // failed: what a 401 {"code": 401, "msg": "Session ended", error_code AUTH_INVALID} gives.
    static HttpFailure sessionEndedFailure(const HttpRequest& request);

private:
    // Sends the failed request once more with `tokens`. The failure queue is released before
    // the exchange: only the decisions are taken one at a time, the retries overlap.
    static QCoro::Task<FailureOutcome> _retry(HttpFailure failure, AuthTokens tokens,
                                              AsyncMutex::Guard turn,
                                              std::shared_ptr<TokenRefresher> refresher,
                                              std::shared_ptr<HttpClient> client);

    std::shared_ptr<TokenRefresher> _refresher;
    std::shared_ptr<TokenStorage> _storage;
    Clock& _clock;
    // Owned through a pointer so a call still running when the interceptor goes away keeps it.
    std::shared_ptr<HttpClient> _retryClient;
    AsyncMutex _requestQueue;
    AsyncMutex _failureQueue;
};
