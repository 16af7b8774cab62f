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
// report: "report" holds "state" (a Protection name) and "checks", an array of objects with
// "check" (a Check name), "result" (a Result name), "reason" (English, for logs) and the facts
// of that check named below.
inline constexpr QLatin1StringView report("report");
inline constexpr QLatin1StringView state("state");
inline constexpr QLatin1StringView checks("checks");
inline constexpr QLatin1StringView check("check");
inline constexpr QLatin1StringView result("result");
inline constexpr QLatin1StringView reason("reason");
// killSwitch: "missing" or "changed" when it failed; "splitTunnel" (no firewall to check) or
// "unknownPlan" (present, nothing to compare it with) for a notice.
inline constexpr QLatin1StringView problem("problem");
// ipv4, ipv6 and each DNS server: a Path name; "device" where it leaves outside the tunnel.
inline constexpr QLatin1StringView path("path");
inline constexpr QLatin1StringView device("device");
// dns: "method" (how names are looked up: resolvectl, resolvconf or resolv.conf) and "servers",
// objects with "address" and "path".
inline constexpr QLatin1StringView method("method");
inline constexpr QLatin1StringView servers("servers");
inline constexpr QLatin1StringView address("address");
// routes: "routes", objects with "prefix", "gateway" and "device".
inline constexpr QLatin1StringView routes("routes");
inline constexpr QLatin1StringView prefix("prefix");
inline constexpr QLatin1StringView gateway("gateway");
// engine: "kind" (kernel or userspace), "handshakeAge" (seconds, absent before the first),
// "received" and "sent" (bytes).
inline constexpr QLatin1StringView kind("kind");
inline constexpr QLatin1StringView handshakeAge("handshakeAge");
inline constexpr QLatin1StringView received("received");
inline constexpr QLatin1StringView sent("sent");
// selfTest: "selfTest" holds "state" and "probes", objects with "probe" (a Probe name),
// "outcome" (an Outcome name), "target" (the address probed) and "reason".
inline constexpr QLatin1StringView selfTest("selfTest");
inline constexpr QLatin1StringView probes("probes");
inline constexpr QLatin1StringView probe("probe");
inline constexpr QLatin1StringView outcome("outcome");
inline constexpr QLatin1StringView target("target");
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
// Reads from the system, now, whether the protection of the tunnel is in force. Cheap enough to
// be asked every few seconds.
inline constexpr QLatin1StringView report("report");
// Sends a few probes that must not get out and says which did.
inline constexpr QLatin1StringView selfTest("selfTest");
} // namespace Op

// What a report or a self-test is about.
namespace Protection {
inline constexpr QLatin1StringView tunnel("tunnel");
inline constexpr QLatin1StringView blocked("blocked");
// No tunnel and no firewall: nothing to check.
inline constexpr QLatin1StringView none("none");
} // namespace Protection

namespace Check {
inline constexpr QLatin1StringView killSwitch("killSwitch");
inline constexpr QLatin1StringView ipv4("ipv4");
inline constexpr QLatin1StringView ipv6("ipv6");
inline constexpr QLatin1StringView dns("dns");
inline constexpr QLatin1StringView routes("routes");
inline constexpr QLatin1StringView engine("engine");
inline constexpr QLatin1StringView blocked("blocked");
} // namespace Check

namespace Result {
inline constexpr QLatin1StringView ok("ok");
inline constexpr QLatin1StringView failed("failed");
// Worth knowing, not a failure.
inline constexpr QLatin1StringView notice("notice");
} // namespace Result

// Which way a family's or a server's traffic takes.
namespace Path {
inline constexpr QLatin1StringView tunnel("tunnel");
// Routed outside the tunnel, and the firewall holds it there.
inline constexpr QLatin1StringView blocked("blocked");
// No route at all.
inline constexpr QLatin1StringView noRoute("noRoute");
// Routed outside the tunnel and not held: it gets out.
inline constexpr QLatin1StringView outside("outside");
// A resolver on this machine: where it asks in turn is up to it.
inline constexpr QLatin1StringView local("local");
} // namespace Path

namespace Probe {
inline constexpr QLatin1StringView udp("udp");
inline constexpr QLatin1StringView icmp("icmp");
inline constexpr QLatin1StringView dns("dns");
inline constexpr QLatin1StringView ipv6("ipv6");
} // namespace Probe

namespace Outcome {
// Refused before it left: good.
inline constexpr QLatin1StringView blocked("blocked");
// It left the machine: a leak.
inline constexpr QLatin1StringView sent("sent");
// Not sent: nothing to test (the tunnel carries that family) or it could not be made.
inline constexpr QLatin1StringView skipped("skipped");
} // namespace Outcome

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
// No tunnel, but the kill switch of a full tunnel still holds every packet: a switch, a start,
// a recovery or an attempt nobody waited for failed after a full tunnel had protected traffic
// (its server had answered). Only the user's stop lifts it.
inline constexpr QLatin1StringView blocked("blocked");
} // namespace Stage

} // namespace TunnelWire
