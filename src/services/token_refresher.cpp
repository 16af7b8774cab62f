#include "services/token_refresher.h"

#include "constants.h"
#include "models/api_response.h"
#include "utils/async/shared_task.h"
#include "utils/errors/format_exception.h"

#include <QJsonObject>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcTokenRefresher, "TokenRefresher")

class TokenRefresher::InFlight : public SharedTask<std::optional<AuthTokens>> {
public:
    using SharedTask::SharedTask;
};

namespace {

std::optional<QString> errorCodeOf(const HttpFailure& failure) {
    if (!failure.response)
        return std::nullopt;
    const auto envelope = ApiResponse::tryParse(failure.response->data);
    return envelope ? envelope->errorCode() : std::nullopt;
}

} // namespace

TokenRefresher::TokenRefresher(std::shared_ptr<TokenStorage> storage, Clock& clock,
                               HttpClientSettings settings)
    : _storage(std::move(storage)), _clock(clock), _client(std::move(settings)) {}

TokenRefresher::~TokenRefresher() = default;

QCoro::Task<std::optional<AuthTokens>>
TokenRefresher::refresh(std::optional<QString> usedAccessToken) {
    QPointer self(this);
    auto storage = _storage;
    const std::optional<AuthTokens> stored = co_await storage->read();
    if (!self || !stored)
        co_return std::nullopt;
    if (usedAccessToken && *usedAccessToken != stored->accessToken()) {
        qCInfo(lcTokenRefresher) << "tokens already refreshed by another caller";
        co_return stored;
    }
    if (!_inFlight) {
        auto flight = std::make_shared<InFlight>(_doRefresh(*stored));
        if (!flight->isDone()) {
            _inFlight = flight;
            // Connected before any caller waits, so the flight is forgotten before they resume.
            connect(flight->completion(), &Completion::completed, this, [this, raw = flight.get()] {
                if (_inFlight.get() == raw)
                    _inFlight.reset();
            });
        }
        co_return co_await flight->result();
    }
    auto flight = _inFlight;
    co_return co_await flight->result();
}

QCoro::Task<std::optional<AuthTokens>> TokenRefresher::refreshIfNeeded() {
    QPointer self(this);
    auto storage = _storage;
    const std::optional<AuthTokens> stored = co_await storage->read();
    if (!self || !stored)
        co_return std::nullopt;
    if (!stored->expiresWithin(refreshLead, _clock))
        co_return stored;
    co_return co_await refresh(stored->accessToken());
}

QCoro::Task<void> TokenRefresher::endSession() {
    QPointer self(this);
    auto storage = _storage;
    try {
        co_await storage->clear();
    } catch (const SecureStoreError& e) {
        // The session is over for the backend either way; listeners still have to know.
        qCWarning(lcTokenRefresher).noquote()
            << "❌ failed to delete the stored tokens:" << e.message();
    }
    if (self)
        emit self->sessionExpired();
}

QCoro::Task<std::optional<AuthTokens>> TokenRefresher::_doRefresh(AuthTokens tokens) {
    QPointer self(this);
    if (tokens.isRefreshExpired(_clock)) {
        qCInfo(lcTokenRefresher) << "refresh token expired locally → ending session";
        co_await _endSessionOf(tokens.refreshToken());
        co_return std::nullopt;
    }

    HttpRequest request;
    request.method = "POST";
    request.path = ApiConstants::refresh;
    request.body = QJsonObject{{QStringLiteral("refresh_token"), tokens.refreshToken()}};
    request.authorization.required = false;

    std::optional<HttpResponse> response;
    std::optional<HttpFailure> failure;
    try {
        response = co_await _client.send(std::move(request));
    } catch (const HttpFailureError& e) {
        failure = e.failure();
    }
    if (!self)
        co_return std::nullopt;

    if (failure) {
        const auto errorCode = errorCodeOf(*failure);
        qCWarning(lcTokenRefresher).noquote()
            << "❌ refresh failed:"
            << (failure->response ? QString::number(failure->response->status) : u"null"_qs)
            << errorCode.value_or(u"null"_qs);
        if (errorCode == u"REFRESH_INVALID"_qs)
            co_await _endSessionOf(tokens.refreshToken());
        co_return std::nullopt;
    }

    const auto envelope = ApiResponse::tryParse(response->data);
    if (!envelope) {
        qCWarning(lcTokenRefresher) << "refresh returned a non-JSON body";
        co_return std::nullopt;
    }
    std::optional<AuthTokens> fresh;
    try {
        fresh = AuthTokens::fromJson(envelope->dataAsMap(), _clock);
    } catch (const FormatException& e) {
        qCWarning(lcTokenRefresher).noquote() << "❌ refresh payload malformed:" << e.message();
        co_return std::nullopt;
    }
    co_return co_await _storeUnlessSessionChanged(std::move(tokens), std::move(*fresh));
}

// A logout or a new login may have happened while the exchange ran; writing the new pair then
// would bring an ended session back (or overwrite the new one). The check and the write are one
// turn on the store, so a sign-out cannot slip in between.
QCoro::Task<std::optional<AuthTokens>>
TokenRefresher::_storeUnlessSessionChanged(AuthTokens used, AuthTokens fresh) {
    auto storage = _storage;
    const std::optional<AuthTokens> stored =
        co_await storage->replaceIfCurrent(used.refreshToken(), fresh);
    if (!stored) {
        qCWarning(lcTokenRefresher) << "⚠️ session ended during the refresh; new pair dropped";
        co_return std::nullopt;
    }
    if (*stored != fresh) {
        qCInfo(lcTokenRefresher) << "another session replaced the refreshed one; keeping it";
        co_return stored;
    }
    qCInfo(lcTokenRefresher) << "✅ tokens refreshed";
    co_return fresh;
}

// A refusal of an old refresh token ends only the session it belonged to: after a sign-out
// and a new sign-in in between, the new session stays.
QCoro::Task<void> TokenRefresher::_endSessionOf(QString refreshToken) {
    QPointer self(this);
    auto storage = _storage;
    bool ended = true;
    try {
        ended = co_await storage->clearIfCurrent(refreshToken);
    } catch (const SecureStoreError& e) {
        // The session is over for the backend either way; listeners still have to know.
        qCWarning(lcTokenRefresher).noquote()
            << "❌ failed to delete the stored tokens:" << e.message();
    }
    if (!ended) {
        qCInfo(lcTokenRefresher) << "a newer session replaced the refused one; keeping it";
        co_return;
    }
    if (self)
        emit self->sessionExpired();
}
