#pragma once

#include "models/api_response.h"
#include "services/http/http_client.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// How one call goes out besides its path and body. Every member has a default, so a call names
// only what it changes, in a named local:
//     const ApiCallOptions options{.requiresAuth = false, .timeout = std::chrono::seconds(30)};
//     co_await api->post(path, body, options);
struct ApiCallOptions {
    HttpHeaders headers = {};
    // False for the calls made without a session: no token is attached or refreshed for them.
    bool requiresAuth = true;
    // Replaces the client's receive timeout for this call.
    std::optional<std::chrono::milliseconds> timeout = std::nullopt;
    std::shared_ptr<CancelToken> cancelToken = nullptr;
    // An object body's members named here go out first, in this order.
    QStringList bodyOrder = {};
};

// Every backend call of the services goes through here. Completes with the envelope or fails
// with NetworkException / ServerException (or FormatException from the envelope views later).
class ApiClient {
public:
    explicit ApiClient(std::shared_ptr<Interceptor> interceptor,
                       HttpClientSettings settings = HttpClientSettings::defaults());
    virtual ~ApiClient() = default;

    QCoro::Task<ApiResponse> get(QString path, QueryParameters query = {});
    QCoro::Task<ApiResponse> post(QString path, std::optional<QJsonValue> body = std::nullopt);
    QCoro::Task<ApiResponse> post(QString path, std::optional<QJsonValue> body,
                                  const ApiCallOptions& options);
    // GCC 12 destroys an aggregate built among the arguments of an awaited call twice when that
    // call fails; options written in braces right in the call are therefore refused here.
    QCoro::Task<ApiResponse> post(QString path, std::optional<QJsonValue> body,
                                  ApiCallOptions&& options) = delete;
    QCoro::Task<ApiResponse> put(QString path);

private:
    QCoro::Task<ApiResponse> _send(QByteArray method, QString path, std::optional<QJsonValue> body,
                                   QueryParameters query, ApiCallOptions options);

    HttpClient _http;
};
