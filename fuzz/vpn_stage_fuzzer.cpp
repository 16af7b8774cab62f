// A raw stage name from the tunnel plug-in.
#include "fuzz_support.h"

#include "models/vpn_stage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const VpnStage stage = vpnStageFromString(Fuzz::text(data, size));
    Fuzz::require(stage != VpnStage::noResponse, "a plug-in name read as noResponse");
    Fuzz::require(!vpnStageName(stage).isEmpty(), "a stage without a name");
    return 0;
}
