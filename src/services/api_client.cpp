#include "services/api_client.h"

#include "services/http/api_errors.h"
#include "utils/api_exception.h"
#include "utils/error_text.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcApiClient, "ApiClient")

namespace {

bool isBlank(const QJsonValue& data) {
    return data.isUndefined() || (data.isString() && data.toString().trimmed().isEmpty());
}

} // namespace

ApiClient::ApiClient(std::shared_ptr<Interceptor> interceptor, HttpClientSettings settings)
    : _http(std::move(settings)) {
    if (interceptor)
        _http.addInterceptor(std::move(interceptor));
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, QueryParameters query) {
    return _send("GET", std::move(path), true, std::nullopt, std::nullopt, {}, std::move(query),
                 nullptr);
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, std::optional<QJsonValue> body,
                                         HttpHeaders headers, bool requiresAuth,
                                         std::optional<std::chrono::milliseconds> timeout,
                                         std::shared_ptr<CancelToken> cancelToken,
                                         QStringList bodyOrder) {
    return _send("POST", std::move(path), requiresAuth, timeout, std::move(body),
                 std::move(headers), {}, std::move(cancelToken), std::move(bodyOrder));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path) {
    return _send("PUT", std::move(path), true, std::chrono::seconds(90), std::nullopt, {}, {},
                 nullptr);
}

// Only the method and path are logged: bodies and headers carry passwords, tokens and keys.
QCoro::Task<ApiResponse> ApiClient::_send(QByteArray method, QString path, bool requiresAuth,
                                          std::optional<std::chrono::milliseconds> timeout,
                                          std::optional<QJsonValue> body, HttpHeaders headers,
                                          QueryParameters query,
                                          std::shared_ptr<CancelToken> cancelToken,
                                          QStringList bodyOrder) {
    const QString call = QString::fromLatin1(method) + QLatin1Char(' ') + path;
    qCInfo(lcApiClient).noquote() << "→ " + call;

    HttpRequest request;
    request.method = method;
    request.path = path;
    request.query = std::move(query);
    request.headers = std::move(headers);
    request.body = std::move(body);
    request.bodyOrder = std::move(bodyOrder);
    request.timeout = timeout;
    request.extras.insert(QStringLiteral("requiresAuth"), requiresAuth);
    request.cancelToken = std::move(cancelToken);

    std::optional<HttpResponse> response;
    std::exception_ptr failure;
    try {
        response = co_await _http.send(std::move(request));
    } catch (const HttpFailureError& error) {
        failure = ApiErrors::fromHttpFailure(error.failure());
        qCWarning(lcApiClient).noquote()
            << "← ✖ " + call + QStringLiteral(": ") + errorText(failure);
    }
    if (failure)
        std::rethrow_exception(failure);

    std::optional<ApiResponse> envelope = ApiResponse::tryParse(response->data);
    if (!envelope && isBlank(response->data))
        envelope = ApiResponse(response->status, QString());
    if (!envelope)
        throw ServerException(QStringLiteral("Unexpected body on success"), response->status);

    qCInfo(lcApiClient).noquote() << "← " + QString::number(envelope->code()) + QLatin1Char(' ') +
                                         call;
    co_return *envelope;
}
