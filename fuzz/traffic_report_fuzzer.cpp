// A traffic report of the tunnel plug-in (a JSON event of the tunnel service, as a map) and the
// texts the home screen makes of it.
#include "fuzz_support.h"

#include "services/vpn_service.h"

#include <QJsonObject>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QJsonValue value = Fuzz::responseBody(data, size);
    if (!value.isObject())
        return 0;
    const VpnTrafficStats stats = VpnService::statsFromMap(value.toObject().toVariantMap());
    Fuzz::require(!stats.formattedDownload().isEmpty(), "no download text");
    Fuzz::require(!stats.formattedUpload().isEmpty(), "no upload text");
    Fuzz::require(!stats.formattedDuration().startsWith(QLatin1Char('-')), "a negative duration");
    (void)VpnTrafficStats::formatBytes(stats.downloadSpeed);
    (void)VpnTrafficStats::formatBytes(stats.uploadSpeed);
    return 0;
}
