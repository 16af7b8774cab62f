#include "desktop/notification_rules.h"

#include "bloc/state_holder.h"
#include "bloc/vpn/vpn_contract.h"
#include "desktop/desktop_texts.h"

#include <utility>

namespace {

namespace Vpn = VpnContract;

QString serverOf(const QVariantMap& state) {
    const QString name = state.value(Vpn::Key::serverName).toString();
    return name.isEmpty() ? state.value(Vpn::Key::serverCode).toString() : name;
}

} // namespace

std::optional<DesktopNotification> NotificationRules::onVpnState(const QVariantMap& state) {
    const QString kind = kindOf(state);
    const QString previous = std::exchange(_vpnKind, kind);
    const QString stage = state.value(Vpn::Key::stage).toString();

    if (kind == Vpn::Kind::connected) {
        const bool wasUp = _up;
        const bool reconnected = _reconnecting;
        _up = true;
        _userStopping = false;
        _reconnecting = false;
        if (reconnected)
            return DesktopNotification{QStringLiteral("reconnected"),
                                       DesktopTexts::reconnectedTitle(),
                                       DesktopTexts::reconnectedBody().arg(serverOf(state))};
        // A tunnel adopted at start, or kept after a failed disconnect, is no news.
        if (wasUp || previous != Vpn::Kind::connecting)
            return std::nullopt;
        return DesktopNotification{QStringLiteral("connected"), DesktopTexts::connectedTitle(),
                                   DesktopTexts::connectedBody().arg(serverOf(state))};
    }
    if (kind == Vpn::Kind::connecting) {
        if (_up && stage == u"reconnect" && !_reconnecting) {
            _reconnecting = true;
            return DesktopNotification{QStringLiteral("reconnecting"),
                                       DesktopTexts::reconnectingTitle(),
                                       DesktopTexts::reconnectingBody().arg(serverOf(state))};
        }
        return std::nullopt;
    }
    if (kind == Vpn::Kind::disconnecting) {
        if (_up)
            _userStopping = true;
        return std::nullopt;
    }
    if (kind == Vpn::Kind::error || kind == Vpn::Kind::disconnected) {
        const bool wasUp = std::exchange(_up, false);
        const bool byUser = std::exchange(_userStopping, false);
        _reconnecting = false;
        if (!wasUp)
            return std::nullopt;
        if (byUser && kind == Vpn::Kind::disconnected)
            return DesktopNotification{QStringLiteral("user-disconnected"),
                                       DesktopTexts::disconnectedTitle(),
                                       DesktopTexts::disconnectedBody()};
        if (byUser) {
            // The tunnel refused to go down: it is still up, and VpnConnected follows.
            _up = true;
            return std::nullopt;
        }
        return DesktopNotification{QStringLiteral("lost"), DesktopTexts::lostTitle(),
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
        return DesktopNotification{QStringLiteral("session-ended"),
                                   DesktopTexts::sessionEndedTitle(),
                                   DesktopTexts::sessionEndedBody()};
    return std::nullopt;
}
