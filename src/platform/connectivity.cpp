/*
 * Answers whether the device has a network connection, using Qt's reachability information. The
 * backend is loaded on demand, and "cannot tell" is reported as an exception, so callers must
 * handle a third outcome besides true and false.
 */
#include "platform/connectivity.h"

#include <QLoggingCategory>
#include <QNetworkInformation>

#include <stdexcept>

Q_LOGGING_CATEGORY(lcConnectivity, "Connectivity")

namespace {

class NetworkInformationConnectivity final : public Connectivity {
public:
    QCoro::Task<bool> isOnline() override {
        // instance() is null until a backend is loaded, so loading is tried only then, and tried
        // again on the next call if it failed.
        if (!QNetworkInformation::instance() && !QNetworkInformation::loadBackendByFeatures(
                                                    QNetworkInformation::Feature::Reachability)) {
            qCWarning(lcConnectivity) << "⚠️ no connectivity backend";
            // Thrown inside a coroutine, this reaches the caller when the task is awaited, not at
            // the call itself.
            throw std::runtime_error("no connectivity backend");
        }
        switch (QNetworkInformation::instance()->reachability()) {
        case QNetworkInformation::Reachability::Disconnected:
            co_return false;
        // Local and site reachability count as online too, so true does not promise access to the
        // internet.
        case QNetworkInformation::Reachability::Local:
        case QNetworkInformation::Reachability::Site:
        case QNetworkInformation::Reachability::Online:
            co_return true;
        case QNetworkInformation::Reachability::Unknown:
            break;
        }
        throw std::runtime_error("connectivity unknown");
    }
};

} // namespace

std::shared_ptr<Connectivity> Connectivity::system() {
    static auto instance = std::make_shared<NetworkInformationConnectivity>();
    return instance;
}
