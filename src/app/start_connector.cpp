/*
 * Makes one decision at start: press the connect button or leave things as they are. Signals from
 * the authentication state, the active home and its presenter lead to check(), which returns
 * quietly while the answer is open and calls finish() once it is known. finish() sets _done and
 * drops the connections, so the decision is not made twice.
 */
#include "app/start_connector.h"

#include "app/active_home.h"
#include "app/home_presenter.h"
#include "bloc/auth/auth_bloc.h"
#include "bloc/servers/servers_cubit.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcStartConnector, "StartConnector")

StartConnector::StartConnector(bool enabled, QString lastServerCode, QObject* parent)
    : QObject(parent), _lastServerCode(std::move(lastServerCode)), _done(!enabled) {
    // When disabled, nothing is followed and finished() is not emitted.
    if (_done)
        return;
    connect(&ActiveHome::instance(), &ActiveHome::presenterChanged, this,
            &StartConnector::followHome);
    // A presenter that is already active would not be announced again, so it is picked up here.
    followHome();
}

void StartConnector::followAuth(AuthBloc* auth) {
    if (_done || !auth)
        return;
    _auth = auth;
    connect(auth, &AuthBloc::stateChanged, this, &StartConnector::check);
    // The state may have settled before this call, so it is read without waiting for a signal.
    check();
}

void StartConnector::followHome() {
    if (_done)
        return;
    if (_home)
        disconnect(_home, nullptr, this, nullptr);
    _home = ActiveHome::instance().presenter();
    if (_home)
        connect(_home, &HomePresenter::changed, this, &StartConnector::check);
    check();
}

void StartConnector::check() {
    if (_done)
        return;
    // Tested before the home screen, because being signed out settles the matter even with no
    // presenter.
    if (_auth && std::holds_alternative<AuthUnauthenticated>(_auth->state()))
        return finish(false, "signed out");
    if (!_home)
        return;
    const VpnState& vpn = _home->vpnState();
    if (std::holds_alternative<VpnConnected>(vpn) || std::holds_alternative<VpnConnecting>(vpn))
        return finish(false, "a tunnel is up already");
    // The user's disconnect lifts a block; a connect of its own right after would undo that.
    if (std::holds_alternative<VpnBlocked>(vpn))
        return finish(false, "traffic is blocked until the user disconnects");
    const ServersCubit* servers = _home->servers();
    if (!std::holds_alternative<VpnDisconnected>(vpn) || !servers)
        return;
    if (std::holds_alternative<ServersFailure>(servers->state()))
        return finish(false, "the catalogue did not load");
    const auto* catalogue = std::get_if<ServersLoaded>(&servers->state());
    if (!catalogue)
        return;
    const std::optional<ServerInfo>& selected = catalogue->selected;
    // With "a1" remembered, a selected "b2" ends the attempt, and so does a locked "a1".
    const bool allowed = !_lastServerCode.isEmpty() && selected &&
                         selected->code == _lastServerCode && !catalogue->isLocked(*selected);
    if (!allowed)
        return finish(false, "the last server is no longer offered");
    // Done before the connect: the connection's first state reaches check() again at once.
    const QPointer<HomePresenter> home = _home;
    finish(true, "connecting to the last server");
    home->pressConnectButton();
}

void StartConnector::finish(bool connecting, const char* why) {
    _done = true;
    if (_home)
        disconnect(_home, nullptr, this, nullptr);
    if (_auth)
        disconnect(_auth, nullptr, this, nullptr);
    disconnect(&ActiveHome::instance(), nullptr, this, nullptr);
    qCInfo(lcStartConnector).noquote() << (connecting ? "▶️" : "⏹️") << why;
    emit finished(connecting);
}
