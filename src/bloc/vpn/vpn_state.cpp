#include "bloc/vpn/vpn_state.h"

#include <QVariantMap>

namespace {

template <typename... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
template <typename... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace

QString vpnStateName(const VpnState& state) {
    return std::visit(
        Overloaded{
            [](const VpnInitial&) { return QStringLiteral("VpnInitial"); },
            [](const VpnLoading&) { return QStringLiteral("VpnLoading"); },
            [](const VpnDisconnected&) { return QStringLiteral("VpnDisconnected"); },
            [](const VpnConnecting&) { return QStringLiteral("VpnConnecting"); },
            [](const VpnConnected&) { return QStringLiteral("VpnConnected"); },
            [](const VpnDisconnecting&) { return QStringLiteral("VpnDisconnecting"); },
            [](const VpnError&) { return QStringLiteral("VpnError"); },
        },
        state);
}

QVariantMap vpnStateProjection(const VpnState& state) {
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
        {QStringLiteral("kind"), vpnStateName(state)},
        {QStringLiteral("stage"), connecting ? vpnStageName(connecting->stage) : QString()},
        {QStringLiteral("message"), error ? error->message : QString()},
        {QStringLiteral("server"), serverMap},
        {QStringLiteral("serverCode"), server ? server->code : QString()},
        {QStringLiteral("serverName"), server ? server->name : QString()},
        {QStringLiteral("serverLocation"), server ? server->location : QString()},
        {QStringLiteral("serverFlag"), server ? server->flag() : QString()},
        {QStringLiteral("download"), connected ? connected->stats.formattedDownload() : QString()},
        {QStringLiteral("upload"), connected ? connected->stats.formattedUpload() : QString()},
        {QStringLiteral("duration"), connected ? connected->stats.formattedDuration() : QString()},
        {QStringLiteral("connected"), connected != nullptr},
        {QStringLiteral("busy"), busy},
        // The server may only be changed while nothing is up or on the way.
        {QStringLiteral("canChangeServer"), std::holds_alternative<VpnDisconnected>(state)},
        {QStringLiteral("serviceLost"),
         (connected && connected->serviceLost) || (connecting && connecting->serviceLost)},
    };
}
