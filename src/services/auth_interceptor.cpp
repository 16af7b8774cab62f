/*
 * Attaches access tokens to outgoing requests and decides what a 401 means for the session.
 * onRequest reads the stored pair, refreshes it if it has expired, and notes in the request which
 * token it used. onError compares that note with the store or asks for a refresh, then retries
 * through a separate client or passes the failure on. Each step has its own mutex, so a failure
 * being handled does not block new requests. The coroutines work on local copies of the shared
 * pointers once they have started waiting.
 */
#include "services/auth_interceptor.h"

#include "models/api_response.h"
#include "services/http/cancel_token.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAuthInterceptor, "AuthInterceptor")

namespace {

// Gives nothing when there was no response, when the body is not an envelope, or when the envelope
// has no error code.
std::optional<QString> errorCodeOf(const std::optional<HttpResponse>& response) {
    if (!response)
        return std::nullopt;
    const auto envelope = ApiResponse::tryParse(response->data);
    return envelope ? envelope->errorCode() : std::nullopt;
}

// A failure without a response, such as a lost connection, says nothing about the token and so
// never counts as unauthorized.
bool isUnauthorized(const HttpFailure& failure) {
    return failure.response && failure.response->status == 401;
}

// Records the token next to the header so that onError can later tell whether the 401 concerns the
// current pair or an older one.
void authorize(HttpRequest& request, const AuthTokens& tokens) {
    request.setHeader("Authorization", "Bearer " + tokens.accessToken().toUtf8());
    request.authorization.usedAccessToken = tokens.accessToken();
}

} // namespace

AuthInterceptor::AuthInterceptor(std::shared_ptr<TokenRefresher> refresher,
                                 std::shared_ptr<TokenStorage> storage, Clock& clock,
                                 HttpClientSettings settings)
    : _refresher(std::move(refresher)), _storage(std::move(storage)), _clock(clock),
      _retryClient(std::make_shared<HttpClient>(std::move(settings))) {}

AuthInterceptor::~AuthInterceptor() = default;

// Imitates a server refusal, so callers handle a failed refresh through the same path as a real
// 401.
HttpFailure AuthInterceptor::sessionEndedFailure(const HttpRequest& request) {
    HttpResponse response;
    response.status = 401;
    response.contentType = "application/json";
    response.data = QJsonObject{
        {QStringLiteral("code"), 401},
        {QStringLiteral("msg"), QStringLiteral("Session ended")},
        {QStringLiteral("data"),
         QJsonObject{{QStringLiteral("error_code"), QStringLiteral("AUTH_INVALID")}}},
    };
    response.request = request;
    HttpFailure failure;
    failure.kind = HttpFailure::Kind::BadResponse;
    failure.message = QStringLiteral("HTTP status 401");
    failure.response = std::move(response);
    failure.request = request;
    return failure;
}

QCoro::Task<Interceptor::RequestOutcome> AuthInterceptor::onRequest(HttpRequest request) {
    // Nothing to wait for: a request without a session does not queue behind a refresh.
    if (!request.authorization.required)
        co_return RequestOutcome(std::move(request));

    // Only locals after a wait: the interceptor may be gone by then.
    auto refresher = _refresher;
    auto storage = _storage;
    // Held by reference, unlike the two shared pointers, so the clock must outlive every request
    // still waiting here.
    const Clock& clock = _clock;
    const auto cancelled = [&request] {
        HttpFailure failure;
        failure.kind = HttpFailure::Kind::Cancelled;
        failure.message = QStringLiteral("Request cancelled");
        failure.request = request;
        return RequestOutcome(std::move(failure));
    };
    // A request cancelled while it waits for its turn leaves the queue at once instead of
    // waiting for the refresh ahead of it to end.
    auto cancelToken = request.cancelToken;
    // A signal emitted earlier does not reach a later connection, so a token that is already
    // cancelled is checked before joining the queue.
    if (cancelToken && cancelToken->isCancelled())
        co_return cancelled();
    // (Not a conditional expression: GCC 12 mishandles co_await inside one.)
    AsyncMutex::Guard turn;
    if (cancelToken)
        turn = co_await _requestQueue.lockUnless(cancelToken.get(), &CancelToken::cancelled);
    else
        turn = co_await _requestQueue.lock();
    // The wait can end without the lock, or the lock can arrive when the token has been cancelled
    // in the meantime; neither may go on to the store.
    if (!turn.ownsLock() || (cancelToken && cancelToken->isCancelled()))
        co_return cancelled();

    // Read only once the turn is held: a request that queued behind a refresh sees the pair stored
    // now, not one from before its wait.
    std::optional<AuthTokens> tokens = co_await storage->read();
    if (!tokens)
        co_return RequestOutcome(std::move(request)); // the backend will refuse it
    if (tokens->isAccessExpired(clock)) {
        qCInfo(lcAuthInterceptor) << "access token expired locally → refreshing before request";
        // The turn stays held during the refresh, so later requests wait for its result instead of
        // starting with the expired token.
        tokens = co_await refresher->refresh(tokens->accessToken());
        // Whatever made the refresh fail, the request is not sent with a stale token.
        if (!tokens)
            co_return RequestOutcome(sessionEndedFailure(request));
    }
    authorize(request, *tokens);
    co_return RequestOutcome(std::move(request));
}

// Failures other than a 401, and those of requests that needed no session, pass through without
// queuing. For the rest the error code decides: AUTH_EXPIRED refreshes and retries, AUTH_INVALID
// retries only if the stored token has changed, and other codes leave the session alone.
QCoro::Task<Interceptor::FailureOutcome> AuthInterceptor::onError(HttpFailure failure) {
    if (!isUnauthorized(failure) || !failure.request.authorization.required)
        co_return FailureOutcome(std::move(failure));

    auto refresher = _refresher;
    auto storage = _storage;
    auto client = _retryClient;
    auto turn = co_await _failureQueue.lock();

    const std::optional<QString> errorCode = errorCodeOf(failure.response);
    const std::optional<QString> usedAccessToken = failure.request.authorization.usedAccessToken;
    qCInfo(lcAuthInterceptor).noquote()
        << "401" << errorCode.value_or(QStringLiteral("null")) << "on"
        << QString::fromLatin1(failure.request.method) << failure.request.path;

    if (errorCode == QStringLiteral("AUTH_EXPIRED")) {
        // Names the token the failed request carried, which may no longer be the stored one.
        std::optional<AuthTokens> tokens = co_await refresher->refresh(usedAccessToken);
        // The caller gets the original 401; the session is not ended from here.
        if (!tokens)
            co_return FailureOutcome(std::move(failure));
        co_return co_await _retry(std::move(failure), std::move(*tokens), std::move(turn),
                                  refresher, client);
    }
    if (errorCode == QStringLiteral("AUTH_INVALID")) {
        std::optional<AuthTokens> stored = co_await storage->read();
        // Sent with token A while B is stored now: the 401 concerns an outdated token, so B
        // deserves a try. If A is still stored, or nothing is, the session is over.
        if (stored && stored->accessToken() != usedAccessToken)
            co_return co_await _retry(std::move(failure), std::move(*stored), std::move(turn),
                                      refresher, client);
        co_await refresher->endSession();
        co_return FailureOutcome(std::move(failure));
    }
    co_return FailureOutcome(std::move(failure));
}

QCoro::Task<Interceptor::FailureOutcome>
AuthInterceptor::_retry(HttpFailure failure, AuthTokens tokens, AsyncMutex::Guard turn,
                        std::shared_ptr<TokenRefresher> refresher,
                        std::shared_ptr<HttpClient> client) {
    // The flag travels in the request's authorization data and limits each request to one retry.
    if (failure.request.authorization.retried) {
        qCInfo(lcAuthInterceptor) << "already retried once → giving up";
        co_await refresher->endSession();
        co_return FailureOutcome(std::move(failure));
    }

    HttpRequest again = failure.request;
    again.authorization.retried = true;
    authorize(again, tokens);
    turn.unlock();

    // co_await is not allowed inside a catch handler, so the failure is copied out and endSession
    // is awaited after it.
    std::optional<HttpFailure> retryFailure;
    try {
        // The retry client was given no interceptor, so a second 401 arrives in the handler below
        // instead of starting another round through onError.
        co_return FailureOutcome(co_await client->send(std::move(again)));
    } catch (const HttpFailureError& e) {
        retryFailure = e.failure();
    }
    const auto code = errorCodeOf(retryFailure->response);
    // Only a 401 with one of these two codes ends the session; a time-out or a 500 on the retry
    // just goes back to the caller.
    if (isUnauthorized(*retryFailure) &&
        (code == QStringLiteral("AUTH_EXPIRED") || code == QStringLiteral("AUTH_INVALID")))
        co_await refresher->endSession();
    co_return FailureOutcome(std::move(*retryFailure));
}
