#pragma once

#include "desktop/notification_rules.h"

#include <QDBusConnection>
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>

class AuthBloc;
class DesktopSettings;
class QDBusInterface;
class VpnBloc;

// Desktop notifications over org.freedesktop.Notifications on the session bus. It follows the
// connection and session holders through NotificationRules, and stays quiet when notifications
// are turned off or when the window is in front and already shows the same fact. Each new
// notification replaces the client's previous one, so they never pile up. Without a
// notification service nothing is shown and nothing fails.
class DesktopNotifier : public QObject {
    Q_OBJECT
public:
    explicit DesktopNotifier(DesktopSettings& settings,
                             QDBusConnection bus = QDBusConnection::sessionBus(),
                             QObject* parent = nullptr);
    ~DesktopNotifier() override;

    void followVpn(VpnBloc* vpn);
    void followAuth(AuthBloc* auth);
    // Whether the window is shown and active, so its screen already tells the user.
    void setWindowInFront(std::function<bool()> inFront) { _windowInFront = std::move(inFront); }

    // Sends `notification` when notifications are on (the in-front rule is the caller's).
    void send(const DesktopNotification& notification);
    // No notification is waiting for the server's answer (its id, which the next replaces).
    bool isIdle() const { return _waiting == 0; }

signals:
    // A notification went out (after the rules and the settings let it through).
    void sent(const DesktopNotification& notification);

private:
    void onFact(const std::optional<DesktopNotification>& fact);
    QDBusInterface* service();

    DesktopSettings& _settings;
    QDBusConnection _bus;
    NotificationRules _rules;
    QPointer<VpnBloc> _vpn;
    QPointer<AuthBloc> _auth;
    std::function<bool()> _windowInFront;
    std::unique_ptr<QDBusInterface> _service;
    uint _lastId = 0;
    int _waiting = 0;
};
