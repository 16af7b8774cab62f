#include "bloc/vpn/vpn_state.h"

#include "bloc/vpn/vpn_contract.h"

#include <QVariantMap>

namespace {

template <typename... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
template <typename... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace

QString vpnStateName(const VpnState& state) {
    using namespace VpnContract;
    return std::visit(Overloaded{
                          [](const VpnInitial&) { return Kind::initial; },
                          [](const VpnLoading&) { return Kind::loading; },
                          [](const VpnDisconnected&) { return Kind::disconnected; },
                          [](const VpnConnecting&) { return Kind::connecting; },
                          [](const VpnConnected&) { return Kind::connected; },
                          [](const VpnDisconnecting&) { return Kind::disconnecting; },
                          [](const VpnError&) { return Kind::error; },
                          [](const VpnBlocked&) { return Kind::blocked; },
                      },
                      state);
}

QVariantMap vpnStateProjection(const VpnState& state) {
    using namespace VpnContract;
    const auto* connected = std::get_if<VpnConnected>(&state);
    const auto* connecting = std::get_if<VpnConnecting>(&state);
    const ServerInfo* server = connected    ? &connected->server
                               : connecting ? &connecting->server
                                            : nullptr;
    const auto* error = std::get_if<VpnError>(&state);
    const bool busy = std::holds_alternative<VpnLoading>(state) || connecting ||
                      std::holds_alternative<VpnDisconnecting>(state);

    QVariantMap serverMap;
    if (server) {
        serverMap = server->toJson().toVariantMap();
        serverMap.insert(QStringLiteral("flag"), server->flag());
    }
    return {
        {kindKey, vpnStateName(state)},
        {Key::stage, connecting ? vpnStageName(connecting->stage) : QString()},
        {Key::message, error ? error->message : QString()},
        {Key::server, serverMap},
        {Key::serverCode, server ? server->code : QString()},
        {Key::serverName, server ? server->name : QString()},
        {Key::serverLocation, server ? server->location : QString()},
        {Key::serverFlag, server ? server->flag() : QString()},
        {Key::download, connected ? connected->stats.formattedDownload() : QString()},
        {Key::upload, connected ? connected->stats.formattedUpload() : QString()},
        {Key::duration, connected ? connected->stats.formattedDuration() : QString()},
        {Key::connected, connected != nullptr},
        {Key::busy, busy},
        // The server may only be changed while nothing is up or on the way.
        {Key::canChangeServer, std::holds_alternative<VpnDisconnected>(state)},
        {Key::serviceLost,
         (connected && connected->serviceLost) || (connecting && connecting->serviceLost)},
        {Key::withoutDns, connected && connected->withoutDns},
    };
}
