#pragma once

#include <QLatin1StringView>
#include <QString>

// What kind of failure a client met, sent beside the English text as "code" so that the client
// can explain it in its own words.
enum class TunnelFailure {
    Internal,
    BadRequest,
    ConfigRefused,
    Engine,
    Dns,
    AccessDenied,
    NotOwner
};

namespace TunnelWire::Code {
inline constexpr QLatin1StringView internal("internal");
inline constexpr QLatin1StringView badRequest("bad-request");
inline constexpr QLatin1StringView configRefused("config-refused");
inline constexpr QLatin1StringView engine("engine");
inline constexpr QLatin1StringView dns("dns");
inline constexpr QLatin1StringView accessDenied("access-denied");
// The tunnel belongs to another user of this computer.
inline constexpr QLatin1StringView notOwner("not-owner");
} // namespace TunnelWire::Code

QString failureCode(TunnelFailure failure);
