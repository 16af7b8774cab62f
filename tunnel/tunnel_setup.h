#pragma once

#include "tunnel_record.h"
#include "wg_quick_config.h"
#include "wireguard_engine.h"

// Brings the tunnel up from a checked configuration and takes it down again, keeping the record
// of every addition up to date as it goes.
class TunnelSetup {
public:
    TunnelSetup(QString interfaceName, WireGuardEngine& engine, const TunnelRecordStore& store);

    // On failure removes what it had added and throws TunnelError.
    TunnelRecord bringUp(const WgQuickConfig& config);
    // Removes exactly what the record lists, then the record. Never throws.
    void tearDown(const TunnelRecord& record);

private:
    void applyConfiguration(const WgQuickConfig& config, TunnelRecord& record);
    void applyRouting(const WgQuickConfig& config, std::optional<quint32> policyTable,
                      TunnelRecord& record);

    QString interfaceName;
    WireGuardEngine& engine;
    const TunnelRecordStore& store;
};
