#pragma once

#include "services/http/interceptor.h"

#include <QList>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

class QNetworkAccessManager;

// What every client of the backend shares: base URL, trusted CAs, default time-outs.
struct HttpClientSettings {
    QUrl baseUrl;
    // Trusted in addition to the system's CAs (the build's extra CA; tests add their own).
    QList<QSslCertificate> extraCaCertificates;
    std::optional<std::chrono::milliseconds> connectTimeout = std::chrono::seconds(20);
    std::optional<std::chrono::milliseconds> receiveTimeout = std::chrono::seconds(20);

    // The build's settings: API base address and the optional extra CA file. Tests may
    // change the process-wide value before constructing clients.
    static HttpClientSettings& defaults();
};

// The HTTP client behind ApiClient and the refresh, retry and version clients: JSON bodies,
// Accept: application/json, time-outs by timers that abort the reply, an interceptor chain.
class HttpClient {
public:
    explicit HttpClient(HttpClientSettings settings = HttpClientSettings::defaults());
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    void addInterceptor(std::shared_ptr<Interceptor> interceptor);

    // Completes with a 2xx response; fails with HttpFailureError for everything else.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    const HttpClientSettings& settings() const { return _settings; }

    // Moves every client's next requests to fresh connections; requests in flight finish on
    // their own. For a change of the route to the backend (a tunnel came up or went down): a
    // kept-alive connection opened on the old route cannot carry a request any more, which
    // would then wait for the receive time-out.
    static void renewAllConnections();

private:
    QCoro::Task<HttpResponse> exchange(HttpRequest request);
    const QSslConfiguration& sslConfiguration();

    HttpClientSettings _settings;
    std::optional<QSslConfiguration> _ssl;
    std::unique_ptr<QNetworkAccessManager> _network;
    std::vector<std::shared_ptr<Interceptor>> _interceptors;
    // Calls still in flight when the client goes away check this after each wait.
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};
