#pragma once

#include "models/api_response.h"
#include "services/http/http_client.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// Every backend call of the services goes through here. Completes with the envelope or fails
// with NetworkException / ServerException (or FormatException from the envelope views later).
class ApiClient {
public:
    explicit ApiClient(std::shared_ptr<Interceptor> interceptor,
                       HttpClientSettings settings = HttpClientSettings::defaults());
    virtual ~ApiClient() = default;

    QCoro::Task<ApiResponse> get(QString path, QueryParameters query = {});
    QCoro::Task<ApiResponse> post(QString path, std::optional<QJsonValue> body = std::nullopt,
                                  HttpHeaders headers = {}, bool requiresAuth = true,
                                  std::optional<std::chrono::milliseconds> timeout = std::nullopt,
                                  std::shared_ptr<CancelToken> cancelToken = nullptr,
                                  QStringList bodyOrder = {});
    QCoro::Task<ApiResponse> put(QString path);

private:
    QCoro::Task<ApiResponse> _send(QByteArray method, QString path, bool requiresAuth,
                                   std::optional<std::chrono::milliseconds> timeout,
                                   std::optional<QJsonValue> body, HttpHeaders headers,
                                   QueryParameters query, std::shared_ptr<CancelToken> cancelToken,
                                   QStringList bodyOrder = {});

    HttpClient _http;
};
