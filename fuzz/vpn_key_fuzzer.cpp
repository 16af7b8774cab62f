// A key record of /me/keys or of key provisioning, and the Endpoint read from its text.
#include "fuzz_support.h"

#include "models/vpn_key.h"
#include "utils/errors/format_exception.h"

#include <QJsonArray>

namespace {

// Checks what a successful read promises. A FormatException is a valid refusal of the record; any
// other exception leaves the function and ends the run as a finding.
void readKey(const QJsonObject& json, const Fuzz::FixedClock& clock) {
    try {
        const VpnKey key = VpnKey::fromJson(json);
        Fuzz::require(!key.serverCode.isEmpty() && !key.configText.isEmpty(),
                      "a key without a server or configuration");
        (void)key.isWireguard();
        (void)key.isExpired(clock);
        if (const auto endpoint = key.endpoint())
            Fuzz::require(!endpoint->isEmpty(), "an empty endpoint");
        // Text can turn up in toString() by coincidence: a configuration "abc", or one that is
        // also part of the server code or protocol, proves no leak. Only a text of 8 or more
        // characters found in neither field is tested.
        const bool inFields =
            key.serverCode.contains(key.configText) || key.protocol.contains(key.configText);
        Fuzz::require(key.configText.size() < 8 || inFields ||
                          !key.toString().contains(key.configText),
                      "the text form shows the configuration");
    } catch (const FormatException&) {
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::FixedClock clock;
    const QJsonValue value = Fuzz::responseBody(data, size);
    if (value.isObject()) {
        readKey(value.toObject(), clock);
    } else if (value.isArray()) {
        // An element that is not an object reaches readKey as an empty object, so the
        // missing-field path is exercised too.
        for (const QJsonValue element : value.toArray())
            readKey(element.toObject(), clock);
    } else {
        // A bare configuration text, as the Endpoint reader sees it.
        VpnKey key;
        key.configText = Fuzz::text(data, size);
        (void)key.endpoint();
    }
    return 0;
}
