#pragma once

#include "bloc/vpn/vpn_bloc.h"
#include "platform/linux_tunnel_plugin.h"
#include "platform/preferences_store.h"
#include "platform/secure_store.h"
#include "services/api_client.h"
#include "services/auth_interceptor.h"
#include "services/auth_service.h"
#include "services/key_service.h"
#include "services/server_preferences.h"
#include "services/server_service.h"
#include "services/token_refresher.h"
#include "services/token_storage.h"
#include "services/windows/windows_vpn_service.h"

#include <QList>
#include <QObject>

#include <memory>

// One run of the client core wired as the application wires it - Secret Service, preferences
// file under XDG_CONFIG_HOME, the API client with its session interceptor, the Linux tunnel
// plug-in on a given socket - with every published VPN state recorded. Destroying it is the
// application quitting: the bloc closes and a tunnel that is up stays up.
class ClientCore {
public:
    // The handshake probe goes to `probeHost`, a host that only the tunnel reaches.
    ClientCore(const QString& tunnelSocket, const QString& probeHost);
    ~ClientCore();
    ClientCore(const ClientCore&) = delete;
    ClientCore& operator=(const ClientCore&) = delete;

    void startVpn() { bloc->start(); }
    void connectTo(const ServerInfo& server);
    void disconnect();
    const VpnState& state() const { return bloc->state(); }
    // True once a state of the kind has been published (since the last clearSeen()).
    template <typename Kind> bool saw() const {
        for (const VpnState& state : seen)
            if (std::holds_alternative<Kind>(state))
                return true;
        return false;
    }
    template <typename Kind> bool is() const { return std::holds_alternative<Kind>(state()); }
    QString errorsSeen() const;

    std::shared_ptr<SecureStore> secureStore;
    std::shared_ptr<TokenStorage> tokens;
    std::shared_ptr<TokenRefresher> refresher;
    std::shared_ptr<ApiClient> api;
    std::shared_ptr<AuthService> auth;
    std::shared_ptr<ServerService> servers;
    std::shared_ptr<KeyService> keys;
    std::shared_ptr<PreferencesStore> preferencesStore;
    std::shared_ptr<ServerPreferences> preferences;
    std::unique_ptr<LinuxTunnelPlugin> plugin;
    std::shared_ptr<VpnService> vpn;
    std::shared_ptr<VpnBloc> bloc;
    QList<VpnState> seen;

private:
    QObject _receiver;
};

// "VpnConnected(code)" and the like, for failure messages.
QString describe(const VpnState& state);
