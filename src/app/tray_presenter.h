#pragma once

#include "bloc/servers/servers_state.h"
#include "bloc/vpn/vpn_state.h"
#include "desktop/tray_view.h"

#include <QObject>
#include <QPointer>

class HomePresenter;
class VpnBloc;

// What the tray shows and does, from the connection state and the home screen's catalogue: the
// icon and tooltip of the state, and a connection entry with the home button's rules — busy
// shows the state and cannot be used, connected or blocked offers to disconnect, otherwise it
// connects to the selected server unless it is locked or missing. A failure (or a block) keeps
// the error icon until the next attempt.
class TrayPresenter : public QObject {
    Q_OBJECT
public:
    explicit TrayPresenter(QObject* parent = nullptr);

    static TrayView viewOf(const VpnState& vpnState, const ServersState* servers, bool failed,
                           bool signedIn);

    void setVpn(VpnBloc* vpn);
    TrayView view() const;

    // The menu's connection entry was picked.
    void useConnectionEntry();

signals:
    void changed();
    // The entry asked for the window (signed out: sign in there first).
    void windowRequested();

private:
    void onVpnState();
    VpnState vpnState() const;
    void followHome();

    QPointer<VpnBloc> _vpn;
    QPointer<HomePresenter> _home;
    bool _failed = false;
};
