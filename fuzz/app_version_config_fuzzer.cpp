// The remote configuration of /mobile/config.
#include "fuzz_support.h"

#include "models/app_version_config.h"
#include "utils/errors/format_exception.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QJsonValue value = Fuzz::responseBody(data, size);
    // Other JSON kinds end here, because toObject() would turn each of them into the same empty
    // object.
    if (!value.isObject())
        return 0;
    try {
        const AppVersionConfig config = AppVersionConfig::fromJson(value.toObject());
        // An absent text passes and a present one must have content, so callers need to test only
        // for presence. A FormatException is a valid outcome.
        for (const auto& text : {config.minVersionName, config.latestVersionName, config.storeUrl,
                                 config.maintenanceMessage})
            Fuzz::require(!text || !text->isEmpty(), "an empty text kept as a value");
    } catch (const FormatException&) {
    }
    return 0;
}
