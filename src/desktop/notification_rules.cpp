/*
 * Decides which state changes deserve a notification by comparing each new state with what is
 * remembered of the earlier ones. Three flags carry that memory: whether the tunnel is up, whether
 * the user is stopping it, and whether it is reconnecting. States must arrive in order and without
 * gaps, since the same state can mean different things after different histories.
 */
#include "desktop/notification_rules.h"

#include "desktop/desktop_texts.h"

#include <utility>

namespace {

QString serverOf(const VpnState& state) {
    const ServerInfo* server = vpnServerOf(state);
    if (!server)
        return QString();
    // A server without a name is shown by its code; without a server the text is filled with an
    // empty string.
    return server->name.isEmpty() ? server->code : server->name;
}

} // namespace

std::optional<DesktopNotification> NotificationRules::onVpnState(const VpnState& state) {
    const VpnState previous = std::exchange(_vpn, state);

    if (std::holds_alternative<VpnConnected>(state)) {
        const bool wasUp = _up;
        const bool reconnected = _reconnecting;
        _up = true;
        _userStopping = false;
        _reconnecting = false;
        // Tested before wasUp, which is also true after a reconnect and would silence this news.
        // Connected, then connecting at the reconnect stage, then connected again gives
        // Reconnecting and then Reconnected.
        if (reconnected)
            return DesktopNotification{DesktopNotification::Reconnected,
                                       DesktopTexts::reconnectedTitle(),
                                       DesktopTexts::reconnectedBody().arg(serverOf(state))};
        // A tunnel adopted at start, or kept after a failed disconnect, is no news.
        if (wasUp || !std::holds_alternative<VpnConnecting>(previous))
            return std::nullopt;
        return DesktopNotification{DesktopNotification::Connected, DesktopTexts::connected(),
                                   DesktopTexts::connectedBody().arg(serverOf(state))};
    }
    if (const auto* connecting = std::get_if<VpnConnecting>(&state)) {
        // A first connection has _up false and stays quiet here, and repeated reconnect states
        // give one notification until the tunnel is back or down.
        if (_up && connecting->stage == VpnStage::reconnect && !_reconnecting) {
            _reconnecting = true;
            return DesktopNotification{DesktopNotification::Reconnecting,
                                       DesktopTexts::reconnecting(),
                                       DesktopTexts::reconnectingBody().arg(serverOf(state))};
        }
        return std::nullopt;
    }
    if (std::holds_alternative<VpnDisconnecting>(state)) {
        // Only a tunnel that was up can be stopped by the user; giving up an attempt to connect
        // leaves the flag unset and so announces nothing.
        if (_up)
            _userStopping = true;
        return std::nullopt;
    }
    const bool disconnected = std::holds_alternative<VpnDisconnected>(state);
    if (std::holds_alternative<VpnError>(state) || disconnected) {
        const bool wasUp = std::exchange(_up, false);
        const bool byUser = std::exchange(_userStopping, false);
        _reconnecting = false;
        // Since _up was just cleared, an error followed by a disconnected state reports the loss
        // once, and a failed first attempt reports none.
        if (!wasUp)
            return std::nullopt;
        if (byUser && disconnected)
            return DesktopNotification{DesktopNotification::UserDisconnected,
                                       DesktopTexts::disconnectedTitle(),
                                       DesktopTexts::disconnectedBody()};
        if (byUser) {
            // The tunnel refused to go down: it is still up, and VpnConnected follows.
            _up = true;
            // With _up set again, the VpnConnected that follows finds wasUp true and stays quiet.
            return std::nullopt;
        }
        return DesktopNotification{DesktopNotification::Lost, DesktopTexts::lostTitle(),
                                   DesktopTexts::lostBody()};
    }
    return std::nullopt;
}

std::optional<DesktopNotification> NotificationRules::onAuthState(const AuthState& state) {
    const AuthState previous = std::exchange(_auth, state);
    // Signing out passes through AuthLoggingOut; only a session the backend ended goes straight
    // from signed in to signed out.
    if (std::holds_alternative<AuthAuthenticated>(previous) &&
        std::holds_alternative<AuthUnauthenticated>(state))
        return DesktopNotification{DesktopNotification::SessionEnded,
                                   DesktopTexts::sessionEndedTitle(),
                                   DesktopTexts::sessionEndedBody()};
    return std::nullopt;
}
