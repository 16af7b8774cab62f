#pragma once

#include "models/server_info.h"
#include "services/api_client.h"

#include <QList>

#include <QCoro/QCoroTask>

#include <memory>

// The account's server catalogue from the backend, which filters it by protocol and account.
class ServerService {
public:
    explicit ServerService(std::shared_ptr<ApiClient> apiClient);
    virtual ~ServerService() = default;

    // The catalogue in the backend's order. Fails with the ApiException family, or with a
    // FormatException when the data is not a list or an entry has no usable code.
    QCoro::Task<QList<ServerInfo>> listServers();

    static inline const QString protocol = QStringLiteral("wireguard");

private:
    std::shared_ptr<ApiClient> _apiClient;
};
