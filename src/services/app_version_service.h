#pragma once

#include "models/app_version_config.h"
#include "platform/connectivity.h"
#include "services/http/http_client.h"
#include "utils/async/clock.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>

// The remote configuration for the version gate, the running build, and whether the device is
// online. Talks to the backend through a client of its own, without request authorization and
// without time-outs: each check is bounded by its own cancel timer.
class AppVersionService {
public:
    static constexpr std::chrono::milliseconds checkTimeout = std::chrono::seconds(5);

    explicit AppVersionService(Clock& clock = Clock::system(),
                               std::shared_ptr<Connectivity> connectivity = Connectivity::system(),
                               QString buildNumber = buildNumberOfThisBuild());
    virtual ~AppVersionService();

    // GET /mobile/config for `platform`. Fails with NetworkException (isTimeout when the check
    // ran out of time), ServerException, or FormatException for a body that is not a usable
    // configuration.
    QCoro::Task<AppVersionConfig> fetchConfig(QString platform);
    // Fails when the platform cannot tell.
    QCoro::Task<bool> isOnline();
    // The running build number; none when the build's text is not an integer.
    std::optional<qint64> currentBuild() const;

    static QString buildNumberOfThisBuild();

private:
    Clock& _clock;
    std::shared_ptr<Connectivity> _connectivity;
    QString _buildNumber;
    std::shared_ptr<HttpClient> _http;
};
