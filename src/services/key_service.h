#pragma once

#include "models/vpn_key.h"
#include "utils/async/clock.h"

#include <QCoro/QCoroTask>
#include <QList>

#include <memory>

class ApiClient;

// The account's WireGuard keys on the backend: listing, provisioning and the reuse rule.
// Keeps nothing between calls. Callers keep the service alive until a call completes.
class KeyService {
public:
    explicit KeyService(std::shared_ptr<ApiClient> api, const Clock& clock = Clock::system());
    virtual ~KeyService() = default;

    // In the backend's order; elements that are not objects are skipped, a malformed key fails
    // the whole list.
    QCoro::Task<QList<VpnKey>> listKeys();
    QCoro::Task<VpnKey> createKey(QString serverCode);
    // The first reusable key for the server in list order, or a newly provisioned one.
    QCoro::Task<VpnKey> wireGuardKeyFor(QString serverCode);

private:
    std::shared_ptr<ApiClient> _api;
    const Clock& _clock;
};
