#pragma once

#include "services/vpn_service.h"

// The flavour the registry always makes: it also removes a configuration file a tunnel
// plug-in may leave in the temporary directory, named after the interface.
class WindowsVpnService : public VpnService {
public:
    using VpnService::VpnService;

    QCoro::Task<void> initialize(StageCallback onStage, TrafficCallback onTraffic) override;

    // The leftover file's path: the temporary directory, the platform's separator, and
    // "<interfaceName>.conf".
    static QString tempConfigPath();
    // Removes the file if it exists; a file-system failure is only logged.
    static void deleteTempConfig();
};
