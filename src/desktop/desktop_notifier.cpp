/*
 * Turns state changes of the VPN and session holders into calls to the desktop's notification
 * server. A change goes through the rules to onFact, which drops what the settings or the window
 * in front make needless, and then to send, which makes the asynchronous call. The rules see a
 * state before these filters run, so a suppressed fact is not announced later. The id from a reply
 * is kept for the next call to replace.
 */
#include "desktop/desktop_notifier.h"

#include "bloc/auth/auth_bloc.h"
#include "bloc/vpn/vpn_bloc.h"
#include "desktop/desktop_settings.h"

#include <QDBusInterface>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDesktopNotifier, "DesktopNotifier")

namespace {

const QString serviceName = QStringLiteral("org.freedesktop.Notifications");
const QString servicePath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int defaultExpiry = -1; // the server's own

} // namespace

DesktopNotifier::DesktopNotifier(DesktopSettings& settings, QDBusConnection bus, QObject* parent)
    : QObject(parent), _settings(settings), _bus(std::move(bus)) {}

// Defined here because the unique_ptr member needs the complete QDBusInterface type to destroy it,
// and the header only declares that class.
DesktopNotifier::~DesktopNotifier() = default;

void DesktopNotifier::followVpn(VpnBloc* vpn) {
    if (_vpn)
        disconnect(_vpn, nullptr, this, nullptr);
    _vpn = vpn;
    if (!vpn)
        return;
    // The current state only gives the rules a starting point; the result is dropped, so following
    // a tunnel that is already up announces nothing.
    _rules.onVpnState(vpn->state());
    connect(vpn, &VpnBloc::stateChanged, this,
            [this] { onFact(_rules.onVpnState(_vpn->state())); });
}

void DesktopNotifier::followAuth(AuthBloc* auth) {
    if (_auth)
        disconnect(_auth, nullptr, this, nullptr);
    _auth = auth;
    if (!auth)
        return;
    _rules.onAuthState(auth->state());
    connect(auth, &AuthBloc::stateChanged, this,
            [this] { onFact(_rules.onAuthState(_auth->state())); });
}

void DesktopNotifier::onFact(const std::optional<DesktopNotification>& fact) {
    if (!fact)
        return;
    if (fact->kind == DesktopNotification::UserDisconnected && !_settings.notifyUserDisconnect())
        return;
    if (_windowInFront && _windowInFront()) {
        qCInfo(lcDesktopNotifier).noquote() << "window in front, not notifying" << fact->kind;
        return;
    }
    send(*fact);
}

QDBusInterface* DesktopNotifier::service() {
    // An invalid proxy is built again at the next notification, so a server that appears later is
    // still found.
    if (!_service || !_service->isValid())
        _service = std::make_unique<QDBusInterface>(serviceName, servicePath, serviceName, _bus);
    return _service->isValid() ? _service.get() : nullptr;
}

void DesktopNotifier::send(const DesktopNotification& notification) {
    if (!_settings.notifications())
        return;
    QDBusInterface* notifications = service();
    if (!notifications) {
        qCInfo(lcDesktopNotifier).noquote()
            << "⚠️ no notification service:" << notification.kind;
        return;
    }
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("zelmora-vpn")}};
    // The argument types form the D-Bus signature, so the id must stay a uint and the expiry an
    // int. An id of 0, as before the first reply, asks for a new notification.
    QDBusPendingCall call =
        notifications->asyncCall(QStringLiteral("Notify"), QStringLiteral("Zelmora VPN"), _lastId,
                                 QStringLiteral("zelmora-vpn"), notification.title,
                                 notification.body, QStringList(), hints, defaultExpiry);
    ++_waiting;
    auto* watcher = new QDBusPendingCallWatcher(call, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, kind = notification.kind](QDBusPendingCallWatcher* finished) {
                finished->deleteLater();
                // Counted down before the error check, so a refused call also lets isIdle become
                // true again.
                --_waiting;
                const QDBusPendingReply<uint> reply = *finished;
                if (reply.isError()) {
                    qCWarning(lcDesktopNotifier).noquote()
                        << "⚠️ notification refused:" << kind << reply.error().message();
                    return;
                }
                _lastId = reply.value();
            });
    qCInfo(lcDesktopNotifier).noquote() << "✅ notified" << notification.kind;
    emit sent(notification);
}
