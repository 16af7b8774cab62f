#include "app/tray_presenter.h"

#include "app/active_home.h"
#include "app/home_presenter.h"
#include "bloc/state_holder.h"
#include "desktop/desktop_texts.h"

namespace {

QString kindOf(const QVariantMap& state) {
    return state.value(QStringLiteral("kind")).toString();
}

QVariantMap projectionOf(QObject* holder) {
    auto* state = qobject_cast<StateHolder*>(holder);
    return state ? state->projection() : QVariantMap{};
}

} // namespace

TrayPresenter::TrayPresenter(QObject* parent) : QObject(parent) {
    connect(&ActiveHome::instance(), &ActiveHome::presenterChanged, this,
            &TrayPresenter::followHome);
    followHome();
}

TrayView TrayPresenter::viewOf(const QVariantMap& vpnState, const QVariantMap& serversState,
                               bool failed, bool signedIn) {
    const QString kind = kindOf(vpnState);
    TrayView view;
    if (kind == u"VpnConnected")
        view.icon = QStringLiteral("connected");
    else if (HomePresenter::isBusy(kind))
        view.icon = QStringLiteral("connecting");
    else if (failed || kind == u"VpnError")
        view.icon = QStringLiteral("error");

    QString status = HomePresenter::statusOf(vpnState).label;
    QStringList tip{QStringLiteral("Zelmora VPN"), status};
    const QString server = vpnState.value(QStringLiteral("serverName")).toString();
    if (!server.isEmpty() && (kind == u"VpnConnected" || kind == u"VpnConnecting"))
        tip << server;
    view.toolTip = tip.join(u'\n');

    if (HomePresenter::isBusy(kind)) {
        view.connectionLabel = status;
        return view;
    }
    if (kind == u"VpnConnected") {
        view.connectionLabel = DesktopTexts::disconnect;
        view.connectionEnabled = true;
        return view;
    }
    const QVariantMap selected = serversState.value(QStringLiteral("selected")).toMap();
    const bool hasServer = signedIn && kindOf(serversState) == u"ServersLoaded" &&
                           serversState.value(QStringLiteral("hasSelection")).toBool() &&
                           !selected.isEmpty();
    if (!hasServer) {
        view.connectionLabel = HomePresenter::kChooseServerFirst;
        return view;
    }
    const QString name = selected.value(QStringLiteral("name")).toString();
    if (selected.value(QStringLiteral("isLocked")).toBool()) {
        view.connectionLabel = DesktopTexts::lockedServer.arg(name);
        return view;
    }
    view.connectionLabel = DesktopTexts::connectTo.arg(name);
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
    const QString kind = kindOf(projectionOf(_vpn));
    if (kind == u"VpnError")
        _failed = true;
    else if (kind != u"VpnDisconnected")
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
    const QVariantMap servers = _home ? projectionOf(_home->servers()) : QVariantMap{};
    return viewOf(projectionOf(_vpn), servers, _failed, !_home.isNull());
}

void TrayPresenter::useConnectionEntry() {
    if (!view().connectionEnabled)
        return;
    if (_home)
        _home->pressConnectButton();
    else if (_vpn) // signed out with a tunnel still up: it can still be taken down
        QMetaObject::invokeMethod(_vpn, "requestDisconnect");
}
