/*
 * Sends backend calls through one HTTP client and turns each reply into an ApiResponse or an
 * exception. The public methods only choose the method, body and options, then hand over to _send.
 * That builds the request, awaits the exchange, translates an HTTP failure and unwraps the body.
 * Interceptors added in the constructor apply to every call made here.
 */
#include "services/api_client.h"

#include "services/http/api_errors.h"
#include "utils/errors/api_exception.h"
#include "utils/errors/error_text.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcApiClient, "ApiClient")

namespace {

// A missing value or a string of nothing but whitespace is blank; JSON null is not.
bool isBlank(const QJsonValue& data) {
    return data.isUndefined() || (data.isString() && data.toString().trimmed().isEmpty());
}

} // namespace

ApiClient::ApiClient(std::shared_ptr<Interceptor> interceptor, HttpClientSettings settings)
    : _http(std::move(settings)) {
    // A null interceptor is allowed; requests then go out as _send built them.
    if (interceptor)
        _http.addInterceptor(std::move(interceptor));
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, QueryParameters query) {
    return _send("GET", std::move(path), std::nullopt, std::move(query), {});
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, std::optional<QJsonValue> body) {
    return _send("POST", std::move(path), std::move(body), {}, {});
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, std::optional<QJsonValue> body,
                                         const ApiCallOptions& options) {
    return _send("POST", std::move(path), std::move(body), {}, options);
}

QCoro::Task<ApiResponse> ApiClient::put(QString path) {
    return _send("PUT", std::move(path), std::nullopt, {}, {.timeout = std::chrono::seconds(90)});
}

// Only the method and path are logged: bodies and headers carry passwords, tokens and keys.
QCoro::Task<ApiResponse> ApiClient::_send(QByteArray method, QString path,
                                          std::optional<QJsonValue> body, QueryParameters query,
                                          ApiCallOptions options) {
    // Built up front because the same text labels the log lines written after the wait.
    const QString call = QString::fromLatin1(method) + QLatin1Char(' ') + path;
    qCInfo(lcApiClient).noquote() << "→ " + call;

    HttpRequest request;
    request.method = method;
    request.path = path;
    request.query = std::move(query);
    request.headers = std::move(options.headers);
    request.body = std::move(body);
    request.bodyOrder = std::move(options.bodyOrder);
    request.timeout = options.timeout;
    request.authorization.required = options.requiresAuth;
    request.cancelToken = std::move(options.cancelToken);

    std::optional<HttpResponse> response;
    std::exception_ptr failure;
    try {
        response = co_await _http.send(std::move(request));
    } catch (const HttpFailureError& error) {
        // Only HttpFailureError is translated and logged; any other exception leaves the coroutine
        // as it is.
        failure = ApiErrors::fromHttpFailure(error.failure());
        qCWarning(lcApiClient).noquote()
            << "← ✖ " + call + QStringLiteral(": ") + errorText(failure);
    }
    if (failure)
        std::rethrow_exception(failure);

    std::optional<ApiResponse> envelope = ApiResponse::tryParse(response->data);
    // A success without content still yields an envelope: status 204 with an empty body becomes
    // code 204 with an empty message.
    if (!envelope && isBlank(response->data))
        envelope = ApiResponse(response->status, QString());
    // A body that is neither an envelope nor blank is an error here even though the HTTP exchange
    // succeeded.
    if (!envelope)
        throw ServerException(QStringLiteral("Unexpected body on success"), response->status);

    // For a parsed envelope this code comes from the body, so it can differ from the HTTP status.
    qCInfo(lcApiClient).noquote() << "← " + QString::number(envelope->code()) + QLatin1Char(' ') +
                                         call;
    co_return *envelope;
}
