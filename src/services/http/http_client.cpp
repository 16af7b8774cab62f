/*
 * Sends JSON requests through QNetworkAccessManager and turns each outcome into a response or an
 * HttpFailureError. send() passes the request through the interceptors, calls exchange() for one
 * round trip and, if that fails, offers the failure to the same interceptors. exchange() builds
 * the wire request, has a ReplyWatch time it and sorts the result by abort reason, transport error
 * and status. Clients also register in a process-wide list, through which renewAllConnections()
 * swaps their managers. That list has no lock, so create, renew and destroy clients on one thread.
 */
#include "services/http/http_client.h"

#include "build_settings.h"
#include "services/http/cancel_token.h"
#include "services/http/http_codec.h"
#include "services/http/reply_watch.h"
#include "utils/async/signal_awaiter.h"

#include <QLoggingCategory>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>

#include <cerrno>

Q_LOGGING_CATEGORY(lcHttpClient, "HttpClient")

namespace {

HttpFailure failureOf(HttpFailure::Kind kind, QString message, HttpRequest request) {
    HttpFailure failure;
    failure.kind = kind;
    failure.message = std::move(message);
    failure.request = std::move(request);
    return failure;
}

// Default headers first; the call's own replace them whatever the letter case.
void applyDefaultHeaders(HttpRequest& request) {
    if (!request.header("Accept"))
        request.headers.prepend(
            {QByteArrayLiteral("Accept"), QByteArrayLiteral("application/json")});
    if (request.body && !request.header("Content-Type"))
        request.setHeader("Content-Type", "application/json");
}

bool isTransportError(QNetworkReply::NetworkError error) {
    // 1..99: the connection itself; 101..199: the proxy in front of it.
    const int code = int(error);
    // HTTP error statuses fall outside both ranges: Qt reports a 404 as ContentNotFoundError, code
    // 203, so it is judged by its status and not as a broken connection.
    return (code >= 1 && code <= 99) || (code >= 101 && code <= 199);
}

// Starts as a ConnectionError with Qt's text; errors without a case of their own keep that kind.
// The reply must still be alive, and so must the watch, which is its child.
HttpFailure transportFailure(QNetworkReply* reply, const ReplyWatch* watch, HttpRequest request) {
    const auto error = reply->error();
    const QString text = reply->errorString();
    HttpFailure failure = failureOf(HttpFailure::Kind::ConnectionError, text, std::move(request));
    failure.underlyingError = text;
    switch (error) {
    case QNetworkReply::OperationCanceledError:
        failure.kind = HttpFailure::Kind::Cancelled;
        failure.message = QStringLiteral("Request cancelled");
        break;
    case QNetworkReply::SslHandshakeFailedError:
        // With no certificate errors recorded, the handshake failed for another reason and the
        // failure stays a ConnectionError.
        if (!watch->sslErrors().isEmpty()) {
            failure.kind = HttpFailure::Kind::BadCertificate;
            QStringList reasons;
            for (const QSslError& sslError : watch->sslErrors())
                reasons << sslError.errorString();
            failure.message = reasons.join(QStringLiteral("; "));
        }
        break;
    case QNetworkReply::TimeoutError:
        failure.kind = HttpFailure::Kind::ConnectionTimeout;
        break;
    case QNetworkReply::ConnectionRefusedError:
        // QNetworkReply keeps no errno; this error is the socket's ECONNREFUSED.
        failure.socketErrno = ECONNREFUSED;
        break;
    default:
        break;
    }
    return failure;
}

// Read once: parsing the system's bundle costs far more than a request.
const QList<QSslCertificate>& systemCaCertificates() {
    static const QList<QSslCertificate> certificates = QSslConfiguration::systemCaCertificates();
    return certificates;
}

// Never destroyed: clients held by the global service registry are destroyed at exit, after
// function statics made later than the registry's contents would already be gone.
std::vector<HttpClient*>& liveClients() {
    static auto* clients = new std::vector<HttpClient*>;
    return *clients;
}

// Deletes a manager once the replies still running on it (its children) are gone.
void retireWhenIdle(QNetworkAccessManager* manager) {
    // Deleting the manager deletes its child replies too, which would cut off requests in flight.
    const auto replies = manager->findChildren<QNetworkReply*>(Qt::FindDirectChildrenOnly);
    if (replies.isEmpty()) {
        manager->deleteLater();
        return;
    }
    // The lambdas share this count: with 3 replies running, the third one destroyed schedules the
    // deletion.
    auto running = std::make_shared<qsizetype>(replies.size());
    for (QNetworkReply* reply : replies)
        QObject::connect(reply, &QObject::destroyed, manager, [manager, running] {
            if (--*running == 0)
                manager->deleteLater();
        });
}

} // namespace

HttpClientSettings& HttpClientSettings::defaults() {
    // Built once, at the first call; later calls return the same object, so a change made through
    // the reference reaches clients constructed afterwards, while existing ones keep their copy.
    static HttpClientSettings settings = [] {
        HttpClientSettings built;
        built.baseUrl = QUrl(QString::fromUtf8(BuildSettings::apiBaseUrl));
        const QString caFile = QString::fromUtf8(BuildSettings::extraCaFile);
        if (!caFile.isEmpty()) {
            built.extraCaCertificates = QSslCertificate::fromPath(caFile, QSsl::Pem);
            // A file that yields no certificate is only logged; clients then run on the default
            // TLS configuration.
            if (built.extraCaCertificates.isEmpty())
                qCWarning(lcHttpClient).noquote()
                    << "⚠️ No certificate read from the extra CA file" << caFile;
        }
        return built;
    }();
    return settings;
}

HttpClient::HttpClient(HttpClientSettings settings)
    : _settings(std::move(settings)), _network(std::make_unique<QNetworkAccessManager>()) {
    // The destructor must take this entry out again, because renewAllConnections() dereferences
    // each pointer in the list.
    liveClients().push_back(this);
}

// Made at the first request: making it loads and starts the TLS library (and reads the
// system's CAs when extra ones are set), which the application's start need not wait for.
const QSslConfiguration& HttpClient::sslConfiguration() {
    if (!_ssl) {
        _ssl = QSslConfiguration::defaultConfiguration();
        if (!_settings.extraCaCertificates.isEmpty()) {
            // Set the whole list: adding to the default configuration would switch off the
            // on-demand loading of the system's CAs.
            _ssl->setCaCertificates(systemCaCertificates() + _settings.extraCaCertificates);
        }
    }
    return *_ssl;
}

// release() gives up the old manager without deleting it, which leaves the time of its deletion to
// retireWhenIdle().
void HttpClient::renewAllConnections() {
    for (HttpClient* client : liveClients()) {
        // A new manager has no connections; the old one goes once its replies are done.
        retireWhenIdle(client->_network.release());
        client->_network = std::make_unique<QNetworkAccessManager>();
    }
}

HttpClient::~HttpClient() {
    std::erase(liveClients(), this);
    *_alive = false;
    // send() holds only a weak pointer, so this reset is what its expired() checks notice. It
    // happens before the members are destroyed, so a call resumed while the manager goes away
    // already sees the client as gone.
    _alive.reset();
}

void HttpClient::addInterceptor(std::shared_ptr<Interceptor> interceptor) {
    _interceptors.push_back(std::move(interceptor));
}

QCoro::Task<HttpResponse> HttpClient::send(HttpRequest request) {
    // Lives in the coroutine's frame, not in the client, so it can still be read after a wait
    // during which the client was destroyed.
    const std::weak_ptr<bool> alive = _alive;
    const auto gone = [&alive, &request] {
        return HttpFailureError(
            failureOf(HttpFailure::Kind::Cancelled, QStringLiteral("Request cancelled"), request));
    };
    // Lets the interceptors see the default headers; exchange() applies them again in case an
    // interceptor returned a request without them.
    applyDefaultHeaders(request);

    // The copy keeps the interceptors alive if the client goes away, and gives both loops the same
    // list even if one is added during a wait.
    const auto interceptors = _interceptors;
    for (const auto& interceptor : interceptors) {
        auto outcome = co_await interceptor->onRequest(std::move(request));
        if (alive.expired())
            throw gone();
        if (auto* rejected = std::get_if<HttpFailure>(&outcome))
            throw HttpFailureError(std::move(*rejected));
        // The next interceptor gets what this one returned, so the order of addInterceptor() calls
        // matters.
        request = std::get<HttpRequest>(std::move(outcome));
    }

    // C++ forbids co_await inside a catch block, so the failure is kept here and the interceptors
    // run after the handler has ended.
    std::optional<HttpFailure> failure;
    try {
        co_return co_await exchange(request);
    } catch (const HttpFailureError& error) {
        failure = error.failure();
    }
    if (alive.expired())
        throw gone();

    // Runs in the order of registration, not in reverse. The first response ends the call: if the
    // first of two interceptors resolves the failure, the second does not see it.
    for (const auto& interceptor : interceptors) {
        auto outcome = co_await interceptor->onError(std::move(*failure));
        if (alive.expired())
            throw gone();
        if (auto* resolved = std::get_if<HttpResponse>(&outcome))
            co_return std::move(*resolved);
        failure = std::get<HttpFailure>(std::move(outcome));
    }
    throw HttpFailureError(std::move(*failure));
}

// Members are used only before the wait for the reply. The code after it works on locals and
// parameters, because the client may be gone by then; keep it so when adding steps.
QCoro::Task<HttpResponse> HttpClient::exchange(HttpRequest request) {
    // ReplyWatch reacts only to a later signal, so a token cancelled earlier, for instance while
    // an interceptor was waiting, has to be caught here.
    if (request.cancelToken && request.cancelToken->isCancelled())
        throw HttpFailureError(
            failureOf(HttpFailure::Kind::Cancelled, QStringLiteral("Request cancelled"), request));
    applyDefaultHeaders(request);

    const QUrl url = HttpCodec::requestUrl(_settings.baseUrl, request.path, request.query);
    if (!url.isValid() || url.host().isEmpty())
        throw HttpFailureError(
            failureOf(HttpFailure::Kind::Unknown, QStringLiteral("Invalid request URL"), request));

    QNetworkRequest wire(url);
    wire.setSslConfiguration(sslConfiguration());
    // One request per connection at a time keeps the time-out phases observable.
    wire.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    wire.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    wire.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    for (const auto& [name, value] : request.headers)
        wire.setRawHeader(name, value);

    // An absent body sends no payload, whereas a present JSON null goes out as the text null.
    QNetworkReply* reply =
        request.body
            ? _network->sendCustomRequest(wire, request.method,
                                          HttpCodec::encodeJson(*request.body, request.bodyOrder))
            : _network->sendCustomRequest(wire, request.method);
    // Becomes null if the reply is destroyed during the wait, as happens when its manager is
    // deleted.
    QPointer<QNetworkReply> guard(reply);

    ReplyWatch::Limits limits;
    limits.connect = _settings.connectTimeout;
    limits.send = request.timeout;
    // With the default settings, a per-call timeout of 5 s gives limits of 20 s to connect, 5 s to
    // send and 5 s to receive; without one, sending has no limit and receiving gets 20 s.
    limits.receive = request.timeout ? request.timeout : _settings.receiveTimeout;
    auto* watch = new ReplyWatch(reply, limits, request.cancelToken);

    // A reply that has already finished will not emit the signal again, so waiting for it would
    // hang.
    if (!reply->isFinished())
        co_await signalOnce(reply, &QNetworkReply::finished);
    if (!guard)
        throw HttpFailureError(
            failureOf(HttpFailure::Kind::Cancelled, QStringLiteral("Request cancelled"), request));
    // Deletion waits for the event loop, so the reply and its child watch stay readable below as
    // long as no further co_await is added.
    reply->deleteLater();

    // Must come before the reply's own error: after abort() Qt reports OperationCanceledError
    // whatever the reason, and a time-out would pass for a cancellation.
    if (watch->abortedAs())
        throw HttpFailureError(failureOf(*watch->abortedAs(), watch->abortMessage(), request));

    const QVariant statusAttribute = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const auto error = reply->error();
    // A connection lost in the middle of the body can have a valid status and still fails here, so
    // a cut-off 200 is not returned as a success.
    if (isTransportError(error) || !statusAttribute.isValid())
        throw HttpFailureError(error == QNetworkReply::NoError
                                   ? failureOf(HttpFailure::Kind::Unknown,
                                               QStringLiteral("No HTTP status in the answer"),
                                               request)
                                   : transportFailure(reply, watch, request));

    HttpResponse response;
    response.status = statusAttribute.toInt();
    response.contentType = reply->rawHeader("Content-Type");
    response.body = reply->readAll();
    response.data = HttpCodec::decodeBody(response.contentType, response.body);
    response.request = request;
    if (response.status >= 200 && response.status <= 299)
        co_return response;

    HttpFailure failure = failureOf(HttpFailure::Kind::BadResponse,
                                    QStringLiteral("HTTP status %1").arg(response.status), request);
    failure.response = std::move(response);
    throw HttpFailureError(std::move(failure));
}
