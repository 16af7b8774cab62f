#pragma once

#include "bloc/holder_contract.h"

// The connection's holder (VpnBloc) as its readers name it. Every key is present in every kind;
// texts that do not apply are empty.
namespace VpnContract {

inline constexpr QLatin1StringView type{"VpnBloc"};

namespace Kind {
inline constexpr QLatin1StringView initial{"VpnInitial"};
inline constexpr QLatin1StringView loading{"VpnLoading"};
inline constexpr QLatin1StringView disconnected{"VpnDisconnected"};
inline constexpr QLatin1StringView connecting{"VpnConnecting"};
inline constexpr QLatin1StringView connected{"VpnConnected"};
inline constexpr QLatin1StringView disconnecting{"VpnDisconnecting"};
// A one-time notice, always followed by a resting kind.
inline constexpr QLatin1StringView error{"VpnError"};
// No tunnel, and every packet blocked until the user disconnects.
inline constexpr QLatin1StringView blocked{"VpnBlocked"};
} // namespace Kind

namespace Key {
// VpnConnecting: the stage's name (preparing, authenticating, connecting, reconnect).
inline constexpr QLatin1StringView stage{"stage"};
// VpnError: the Arabic text.
inline constexpr QLatin1StringView message{"message"};
// VpnConnecting, VpnConnected: the server (its JSON form plus "flag") and its parts.
inline constexpr QLatin1StringView server{"server"};
inline constexpr QLatin1StringView serverCode{"serverCode"};
inline constexpr QLatin1StringView serverName{"serverName"};
inline constexpr QLatin1StringView serverLocation{"serverLocation"};
inline constexpr QLatin1StringView serverFlag{"serverFlag"};
// VpnConnected: the counters, formatted.
inline constexpr QLatin1StringView download{"download"};
inline constexpr QLatin1StringView upload{"upload"};
inline constexpr QLatin1StringView duration{"duration"};
// The rules the holder decides: a tunnel is up; something is starting or ending (the button
// waits); the server may be changed (nothing is up or on the way); the tunnel service stopped
// answering.
inline constexpr QLatin1StringView connected{"connected"};
inline constexpr QLatin1StringView busy{"busy"};
inline constexpr QLatin1StringView canChangeServer{"canChangeServer"};
inline constexpr QLatin1StringView serviceLost{"serviceLost"};
// VpnConnected: the tunnel takes all traffic and has no DNS server, so names are not looked up.
inline constexpr QLatin1StringView withoutDns{"withoutDns"};

inline const QList<QLatin1StringView>& all() {
    static const QList<QLatin1StringView> keys{
        stage,          message,    server,          serverCode,  serverName,
        serverLocation, serverFlag, download,        upload,      duration,
        connected,      busy,       canChangeServer, serviceLost, withoutDns};
    return keys;
}
} // namespace Key

namespace Command {
// (server in its JSON form, as the catalogue's "json" entry).
inline constexpr char requestConnect[] = "requestConnect";
inline constexpr char requestDisconnect[] = "requestDisconnect";
} // namespace Command

inline const HolderContract& table() {
    static const HolderContract contract{type,
                                         {{Kind::initial, Key::all()},
                                          {Kind::loading, Key::all()},
                                          {Kind::disconnected, Key::all()},
                                          {Kind::connecting, Key::all()},
                                          {Kind::connected, Key::all()},
                                          {Kind::disconnecting, Key::all()},
                                          {Kind::error, Key::all()},
                                          {Kind::blocked, Key::all()}},
                                         {Command::requestConnect, Command::requestDisconnect}};
    return contract;
}

} // namespace VpnContract
