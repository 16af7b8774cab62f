#pragma once

#include <QLatin1StringView>
#include <QString>

// The names of the tunnel service's wire format: one JSON object per line. A request carries
// "id" and "op" beside its own fields; an answer echoes the id with "ok" and, on failure,
// "error" (English, for logs) and "code" (see tunnel_failure.h); an event carries "event".
namespace TunnelWire {

// The one WireGuard interface the service manages; a client names it when it subscribes.
inline constexpr QLatin1StringView interfaceName("zelmora_wg");

// Where the service listens unless told otherwise, and where the client looks for it.
QString defaultSocketPath();

namespace Field {
inline constexpr QLatin1StringView id("id");
inline constexpr QLatin1StringView op("op");
inline constexpr QLatin1StringView ok("ok");
inline constexpr QLatin1StringView error("error");
inline constexpr QLatin1StringView code("code");
inline constexpr QLatin1StringView event("event");
inline constexpr QLatin1StringView stage("stage");
// initialize
inline constexpr QLatin1StringView interfaceName("interfaceName");
// start
inline constexpr QLatin1StringView config("config");
inline constexpr QLatin1StringView allowLan("allowLan");
inline constexpr QLatin1StringView serverAddress("serverAddress");
// The user's own DNS servers (an array of IPv4 or IPv6 address texts, at most three); absent or
// empty when the user keeps the server's.
inline constexpr QLatin1StringView dns("dns");
// traffic events
inline constexpr QLatin1StringView totalDownload("totalDownload");
inline constexpr QLatin1StringView totalUpload("totalUpload");
inline constexpr QLatin1StringView downloadSpeed("downloadSpeed");
inline constexpr QLatin1StringView uploadSpeed("uploadSpeed");
inline constexpr QLatin1StringView duration("duration");
} // namespace Field

namespace Op {
// Subscribes the connection to stage and traffic events; names the interface.
inline constexpr QLatin1StringView initialize("initialize");
// Brings the tunnel up from a wg-quick configuration text.
inline constexpr QLatin1StringView start("start");
inline constexpr QLatin1StringView stop("stop");
// Answers with the current stage.
inline constexpr QLatin1StringView stage("stage");
// Reads the handshake at once instead of at the next turn.
inline constexpr QLatin1StringView recheck("recheck");
} // namespace Op

namespace Event {
inline constexpr QLatin1StringView stage("stage");
inline constexpr QLatin1StringView traffic("traffic");
} // namespace Event

namespace Stage {
inline constexpr QLatin1StringView disconnected("disconnected");
inline constexpr QLatin1StringView connecting("connecting");
inline constexpr QLatin1StringView connected("connected");
// The engine restarts or the handshake went stale.
inline constexpr QLatin1StringView reconnect("reconnect");
inline constexpr QLatin1StringView disconnecting("disconnecting");
// No tunnel, but the kill switch of a full tunnel still holds every packet: a start, a switch or
// a recovery failed after a full tunnel had been asked for. Only the user's stop lifts it.
inline constexpr QLatin1StringView blocked("blocked");
} // namespace Stage

} // namespace TunnelWire
