#include "app/tray_presenter.h"

#include "app/active_home.h"
#include "app/home_presenter.h"
#include "app/protection_monitor.h"
#include "app/protection_texts.h"
#include "bloc/servers/servers_cubit.h"
#include "bloc/state_holder.h"
#include "bloc/vpn/vpn_contract.h"
#include "desktop/desktop_texts.h"

namespace Vpn = VpnContract;

TrayPresenter::TrayPresenter(QObject* parent) : QObject(parent) {
    connect(&ActiveHome::instance(), &ActiveHome::presenterChanged, this,
            &TrayPresenter::followHome);
    connect(&ProtectionMonitor::instance(), &ProtectionMonitor::changed, this,
            &TrayPresenter::changed);
    followHome();
}

TrayView TrayPresenter::viewOf(const QVariantMap& vpnState, const ServersState* servers,
                               bool failed, bool signedIn) {
    const QString kind = kindOf(vpnState);
    const bool busy = vpnState.value(Vpn::Key::busy).toBool();
    TrayView view;
    if (kind == Vpn::Kind::connected)
        view.icon = QStringLiteral("connected");
    else if (busy)
        view.icon = QStringLiteral("connecting");
    else if (failed || kind == Vpn::Kind::error || kind == Vpn::Kind::blocked)
        view.icon = QStringLiteral("error");

    QString status = HomePresenter::statusOf(vpnState).label;
    QStringList tip{QStringLiteral("Zelmora VPN"), status};
    const QString server = vpnState.value(Vpn::Key::serverName).toString();
    if (!server.isEmpty() && (kind == Vpn::Kind::connected || kind == Vpn::Kind::connecting))
        tip << server;
    view.toolTip = tip.join(u'\n');

    if (busy) {
        view.connectionLabel = status;
        return view;
    }
    if (kind == Vpn::Kind::connected || kind == Vpn::Kind::blocked) {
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
    if (catalogue->isLocked(*catalogue->selected)) {
        view.connectionLabel = DesktopTexts::lockedServer().arg(name);
        return view;
    }
    view.connectionLabel = DesktopTexts::connectTo().arg(name);
    view.connectionEnabled = true;
    return view;
}

void TrayPresenter::setVpn(StateHolder* vpn) {
    if (_vpn)
        disconnect(_vpn, nullptr, this, nullptr);
    _vpn = vpn;
    if (vpn)
        connect(vpn, &StateHolder::stateChanged, this, &TrayPresenter::onVpnState);
    onVpnState();
}

void TrayPresenter::onVpnState() {
    const QString kind = holderKind(_vpn);
    if (kind == Vpn::Kind::error)
        _failed = true;
    else if (kind != Vpn::Kind::disconnected)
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
    TrayView shown =
        viewOf(holderState(_vpn), servers ? &servers->state() : nullptr, _failed, !_home.isNull());
    if (ProtectionMonitor::instance().failing())
        shown.toolTip += u'\n' + ProtectionTexts::incomplete();
    return shown;
}

void TrayPresenter::useConnectionEntry() {
    if (!view().connectionEnabled)
        return;
    const QString kind = holderKind(_vpn);
    if (_home)
        _home->pressConnectButton();
    else if (kind == Vpn::Kind::connected || kind == Vpn::Kind::blocked)
        // Signed out with a tunnel still up: it can still be taken down.
        QMetaObject::invokeMethod(_vpn, Vpn::Command::requestDisconnect);
    else
        emit windowRequested();
}
