#pragma once

#include "bloc/auth/auth_state.h"
#include "bloc/vpn/vpn_state.h"

#include <QObject>
#include <QString>

#include <optional>

// A desktop notification: what happened (`kind`, for logs and tests), its title and its line.
struct DesktopNotification {
    Q_GADGET
public:
    enum Kind {
        Connected,
        UserDisconnected,
        Lost,
        Reconnecting,
        Reconnected,
        SessionEnded,
        KeptInTray,
        ProtectionFailed
    };
    Q_ENUM(Kind)

    Kind kind = Connected;
    QString title;
    QString body;
    bool operator==(const DesktopNotification&) const = default;
};

// Turns the connection's and the session's states, one after another, into the facts worth a
// notification: connected, disconnected by the user, connection lost, reconnecting, reconnected,
// session ended. It remembers only what the next state needs to be understood.
class NotificationRules {
public:
    std::optional<DesktopNotification> onVpnState(const VpnState& state);
    std::optional<DesktopNotification> onAuthState(const AuthState& state);

private:
    VpnState _vpn;
    bool _up = false;           // connected, or reconnecting after having been connected
    bool _userStopping = false; // a disconnect began while connected
    bool _reconnecting = false;
    AuthState _auth;
};
