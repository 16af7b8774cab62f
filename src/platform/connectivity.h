#pragma once

#include <QCoro/QCoroTask>

#include <memory>

// The platform's connectivity query. Tests replace it with fixed answers.
class Connectivity {
public:
    virtual ~Connectivity() = default;

    // True when the device has some kind of network connection (local links included); fails
    // when the platform cannot tell.
    virtual QCoro::Task<bool> isOnline() = 0;

    // The platform's own query, over QNetworkInformation.
    static std::shared_ptr<Connectivity> system();
};
