// The account of /me: lenient fields, ISO 8601 dates of every shape, the premium rule.
#include "fuzz_support.h"

#include "models/user_profile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::FixedClock clock;
    const QJsonValue value = Fuzz::responseBody(data, size);
    if (value.isObject()) {
        const UserProfile profile = UserProfile::fromJson(value.toObject());
        Fuzz::require(profile.tier == profile.tier.toLower(), "a tier not lower-cased");
        for (const auto& date : {profile.premiumUntil, profile.expiresAt})
            Fuzz::require(!date || date->isValid(), "an invalid date taken as a date");
        (void)profile.isPremium(clock);
        (void)profile.toString();
    } else {
        // A bare date text, the way the date rule sees it.
        const auto date = UserProfile::parseDate(QJsonValue(Fuzz::text(data, size)));
        Fuzz::require(!date || date->isValid(), "an invalid date taken as a date");
    }
    return 0;
}
