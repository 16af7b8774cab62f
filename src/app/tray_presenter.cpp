/*
 * Derives the tray's icon, tooltip and connection entry from the tunnel state, the server
 * catalogue and the active home, and carries out a click on the entry. Nothing derived is stored:
 * changed() tells the tray to call view() again, which passes the current states to viewOf(). Only
 * _failed is remembered between states.
 */
#include "app/tray_presenter.h"

#include "app/active_home.h"
#include "app/home_presenter.h"
#include "app/protection_monitor.h"
#include "app/protection_texts.h"
#include "bloc/servers/servers_cubit.h"
#include "bloc/vpn/vpn_bloc.h"
#include "desktop/desktop_texts.h"

TrayPresenter::TrayPresenter(QObject* parent) : QObject(parent) {
    connect(&ActiveHome::instance(), &ActiveHome::presenterChanged, this,
            &TrayPresenter::followHome);
    connect(&ProtectionMonitor::instance(), &ProtectionMonitor::changed, this,
            &TrayPresenter::changed);
    // Picks up a presenter that was active before this object existed.
    followHome();
}

TrayView TrayPresenter::viewOf(const VpnState& vpnState, const ServersState* servers, bool failed,
                               bool signedIn) {
    const bool connected = std::holds_alternative<VpnConnected>(vpnState);
    const bool blocked = std::holds_alternative<VpnBlocked>(vpnState);
    const bool busy = vpnIsBusy(vpnState);
    TrayView view;
    // Busy is tested before failure, so a new attempt after an error shows as connecting.
    if (connected)
        view.icon = TrayView::Connected;
    else if (busy)
        view.icon = TrayView::Connecting;
    else if (failed || std::holds_alternative<VpnError>(vpnState) || blocked)
        view.icon = TrayView::Error;

    QString status = HomePresenter::statusOf(vpnState).label;
    QStringList tip{QStringLiteral("Zelmora VPN"), status};
    if (const ServerInfo* server = vpnServerOf(vpnState); server && !server->name.isEmpty())
        tip << server->name;
    view.toolTip = tip.join(u'\n');

    if (busy) {
        view.connectionLabel = status;
        return view;
    }
    // Comes before the sign-in test, so a tunnel that is up or blocking can be ended when signed
    // out too.
    if (connected || blocked) {
        view.connectionLabel = DesktopTexts::disconnect();
        view.connectionEnabled = true;
        return view;
    }
    // Signed out, connecting starts with signing in: the entry leads to the window.
    if (!signedIn) {
        view.connectionLabel = DesktopTexts::signInToConnect();
        view.connectionEnabled = true;
        return view;
    }
    const auto* catalogue = servers ? std::get_if<ServersLoaded>(servers) : nullptr;
    if (!catalogue || !catalogue->selected) {
        view.connectionLabel = HomePresenter::chooseServerFirstText();
        return view;
    }
    const QString name = catalogue->selected->name;
    // A locked server is still named, but the entry is not enabled for it.
    if (catalogue->isLocked(*catalogue->selected)) {
        view.connectionLabel = DesktopTexts::lockedServer().arg(name);
        return view;
    }
    view.connectionLabel = DesktopTexts::connectTo().arg(name);
    view.connectionEnabled = true;
    return view;
}

void TrayPresenter::setVpn(VpnBloc* vpn) {
    if (_vpn)
        disconnect(_vpn, nullptr, this, nullptr);
    _vpn = vpn;
    if (vpn)
        connect(vpn, &VpnBloc::stateChanged, this, &TrayPresenter::onVpnState);
    // Called for a null bloc as well, so the view falls back to the initial state.
    onVpnState();
}

VpnState TrayPresenter::vpnState() const {
    return _vpn ? _vpn->state() : VpnState(VpnInitial{});
}

void TrayPresenter::onVpnState() {
    const VpnState state = vpnState();
    // An error followed by VpnDisconnected keeps the failure, and with it the error icon; the next
    // state of another kind, such as VpnConnecting, clears it.
    if (std::holds_alternative<VpnError>(state))
        _failed = true;
    else if (!std::holds_alternative<VpnDisconnected>(state))
        _failed = false;
    emit changed();
}

void TrayPresenter::followHome() {
    if (_home)
        disconnect(_home, nullptr, this, nullptr);
    _home = ActiveHome::instance().presenter();
    if (_home)
        connect(_home, &HomePresenter::changed, this, &TrayPresenter::changed);
    emit changed();
}

TrayView TrayPresenter::view() const {
    const ServersCubit* servers = _home ? _home->servers() : nullptr;
    // An active home presenter stands for being signed in.
    TrayView shown =
        viewOf(vpnState(), servers ? &servers->state() : nullptr, _failed, !_home.isNull());
    if (ProtectionMonitor::instance().failing())
        shown.toolTip += u'\n' + ProtectionTexts::incomplete();
    return shown;
}

void TrayPresenter::useConnectionEntry() {
    // The state may have changed since the tray last drew the entry, so it is worked out afresh.
    if (!view().connectionEnabled)
        return;
    const VpnState state = vpnState();
    // The home screen's button comes first, so a click here takes the same path as one there.
    if (_home)
        _home->pressConnectButton();
    else if (_vpn && (std::holds_alternative<VpnConnected>(state) ||
                      std::holds_alternative<VpnBlocked>(state)))
        // Signed out with a tunnel still up: it can still be taken down.
        _vpn->add(VpnDisconnectRequested{});
    else
        emit windowRequested();
}
