/*
 * Fetches the version configuration for a platform and reports the running build and connectivity.
 * fetchConfig races one HTTP exchange against a timer: whichever ends first decides between a
 * response and a cancellation. Failures are turned into the application's exceptions, and a
 * response must parse as an envelope before the configuration is read from it. The coroutines copy
 * the shared pointers they need before waiting, so they touch no member afterwards.
 */
#include "services/app_version_service.h"

#include "build_settings.h"
#include "constants.h"
#include "models/api_response.h"
#include "services/http/api_errors.h"
#include "services/http/cancel_token.h"
#include "utils/errors/api_exception.h"
#include "utils/errors/error_text.h"
#include "utils/errors/format_exception.h"

#include <QJsonObject>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAppVersionService, "AppVersionService")

namespace {

HttpClientSettings versionClientSettings() {
    HttpClientSettings settings = HttpClientSettings::defaults();
    // With the client's own limits cleared, a slow check ends through the timer in fetchConfig and
    // gets its time-out message.
    settings.connectTimeout.reset();
    settings.receiveTimeout.reset();
    return settings;
}

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

} // namespace

AppVersionService::AppVersionService(Clock& clock, std::shared_ptr<Connectivity> connectivity,
                                     QString buildNumber)
    : _clock(clock), _connectivity(std::move(connectivity)), _buildNumber(std::move(buildNumber)),
      _http(std::make_shared<HttpClient>(versionClientSettings())) {}

AppVersionService::~AppVersionService() = default;

QString AppVersionService::buildNumberOfThisBuild() {
    return QString::fromUtf8(BuildSettings::buildNumber);
}

QCoro::Task<AppVersionConfig> AppVersionService::fetchConfig(QString platform) {
    // This copy keeps the client alive if the service is destroyed during the exchange.
    auto http = _http;
    auto cancelToken = std::make_shared<CancelToken>();
    std::unique_ptr<Timer> deadline = _clock.createTimer();
    // When the timer fires it cancels the token, which the request below carries, and the pending
    // send then fails as Cancelled.
    QObject::connect(deadline.get(), &Timer::timeout, cancelToken.get(), &CancelToken::cancel);
    deadline->start(checkTimeout);

    HttpRequest request;
    request.method = "GET";
    request.path = ApiConstants::mobileConfig;
    request.query = {{QStringLiteral("platform"), platform}};
    request.cancelToken = cancelToken;

    std::optional<HttpResponse> response;
    std::exception_ptr failure;
    try {
        response = co_await http->send(std::move(request));
    } catch (const HttpFailureError& error) {
        // The token is created for this call and the timer is what cancels it, so a Cancelled
        // failure with the token set means the five seconds ran out. Other failures take the usual
        // translation.
        failure = error.failure().kind == HttpFailure::Kind::Cancelled && cancelToken->isCancelled()
                      ? std::make_exception_ptr(NetworkException(
                            QStringLiteral("Version check timed out"), true, false))
                      : ApiErrors::fromHttpFailure(error.failure());
    }
    // Reached after a response and after an HttpFailureError alike, because the handler stores the
    // failure instead of throwing it.
    deadline->stop();
    if (failure) {
        qCWarning(lcAppVersionService).noquote() << "✖ config check failed:" << errorText(failure);
        std::rethrow_exception(failure);
    }

    // Unlike in ApiClient::_send, a blank body gets no substitute envelope, since there would be
    // no configuration to read.
    const std::optional<ApiResponse> envelope = ApiResponse::tryParse(response->data);
    if (!envelope)
        throw FormatException(QStringLiteral("Unexpected body on mobile config"));
    const AppVersionConfig config = AppVersionConfig::fromJson(envelope->dataAsMap());
    qCInfo(lcAppVersionService).noquote()
        << QStringLiteral("✅ %1 config: active=%2 min=%3 latest=%4 maintenance=%5")
               .arg(platform, boolText(config.isActive))
               .arg(config.minBuild)
               .arg(config.latestBuild)
               .arg(boolText(config.maintenanceEnabled));
    co_return config;
}

QCoro::Task<bool> AppVersionService::isOnline() {
    auto connectivity = _connectivity;
    co_return co_await connectivity->isOnline();
}

std::optional<qint64> AppVersionService::currentBuild() const {
    bool ok = false;
    // Base 10 is fixed, so " 042 " gives 42, while an empty text or "1.2" gives no build at all.
    const qint64 build = _buildNumber.trimmed().toLongLong(&ok, 10);
    return ok ? std::optional(build) : std::nullopt;
}
