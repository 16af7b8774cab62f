/*
 * Answers questions about a VpnState from the alternative the variant holds, keeping no state of
 * its own. The name lookup covers every alternative; the other queries test for the few that
 * matter and give false or null for the rest.
 */
#include "bloc/vpn/vpn_state.h"

namespace {

template <typename... Fs> struct Overloaded : Fs... { using Fs::operator()...; };
template <typename... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace

QString vpnStateName(const VpnState& state) {
    // No generic lambda is among the overloads, so an alternative added to VpnState fails to
    // compile until it gets a name here.
    return std::visit(
        Overloaded{
            [](const VpnInitial&) { return QStringLiteral("VpnInitial"); },
            [](const VpnLoading&) { return QStringLiteral("VpnLoading"); },
            [](const VpnDisconnected&) { return QStringLiteral("VpnDisconnected"); },
            [](const VpnConnecting&) { return QStringLiteral("VpnConnecting"); },
            [](const VpnConnected&) { return QStringLiteral("VpnConnected"); },
            [](const VpnDisconnecting&) { return QStringLiteral("VpnDisconnecting"); },
            [](const VpnError&) { return QStringLiteral("VpnError"); },
            [](const VpnBlocked&) { return QStringLiteral("VpnBlocked"); },
        },
        state);
}

bool vpnIsBusy(const VpnState& state) {
    return std::holds_alternative<VpnLoading>(state) ||
           std::holds_alternative<VpnConnecting>(state) ||
           std::holds_alternative<VpnDisconnecting>(state);
}

// Not the opposite of vpnIsBusy: VpnInitial, VpnConnected, VpnError and VpnBlocked answer false to
// both.
bool vpnCanChangeServer(const VpnState& state) {
    return std::holds_alternative<VpnDisconnected>(state);
}

bool vpnServiceLost(const VpnState& state) {
    if (const auto* connected = std::get_if<VpnConnected>(&state))
        return connected->serviceLost;
    if (const auto* connecting = std::get_if<VpnConnecting>(&state))
        return connecting->serviceLost;
    return false;
}

// The pointer leads into `state`, so it must not be used after `state` is destroyed or reassigned.
const ServerInfo* vpnServerOf(const VpnState& state) {
    if (const auto* connected = std::get_if<VpnConnected>(&state))
        return &connected->server;
    if (const auto* connecting = std::get_if<VpnConnecting>(&state))
        return &connecting->server;
    return nullptr;
}
