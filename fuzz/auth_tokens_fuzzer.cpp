// The token object of a login or refresh answer, and the entry kept in the secure store. What
// is read and then stored must read back as the same pair, or a restart would lose the session.
#include "fuzz_support.h"

#include "models/auth_tokens.h"
#include "utils/errors/format_exception.h"

#include <QJsonDocument>

namespace {

void roundTrip(const AuthTokens& tokens, const Fuzz::FixedClock& clock) {
    const QByteArray stored = QJsonDocument(tokens.toJson()).toJson(QJsonDocument::Compact);
    const QJsonValue entry = Fuzz::responseBody(
        reinterpret_cast<const std::uint8_t*>(stored.constData()), std::size_t(stored.size()));
    Fuzz::require(entry.isObject(), "the stored entry is not an object");
    const AuthTokens again = AuthTokens::fromJson(entry.toObject(), clock);
    Fuzz::require(again == tokens, "the stored pair reads back different");
    Fuzz::require(!tokens.toString().contains(tokens.accessToken()) ||
                      tokens.accessToken().size() < 4,
                  "the text form shows the access token");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Fuzz::FixedClock clock;
    const QJsonValue value = Fuzz::responseBody(data, size);
    if (!value.isObject())
        return 0;
    try {
        const AuthTokens tokens = AuthTokens::fromJson(value.toObject(), clock);
        Fuzz::require(!tokens.accessToken().isEmpty() && !tokens.refreshToken().isEmpty(),
                      "a pair with an empty token");
        (void)tokens.isAccessExpired(clock);
        (void)tokens.isRefreshExpired(clock);
        roundTrip(tokens, clock);
    } catch (const FormatException&) {
    }
    return 0;
}
