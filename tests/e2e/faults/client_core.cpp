/*
 * Assembles a whole client core for the fault tests, drives its VPN bloc by events and records
 * each state the bloc announces. Tests post a connect or disconnect and then watch the recorded or
 * current state, since the outcome comes later. Teardown runs from the bloc down to the plug-in,
 * because each layer uses the one below it.
 */
#include "client_core.h"

// Works on a copy, so the shared defaults keep the backend's address. Certificates added to the
// defaults must be in place before a ClientCore is built, as the copy is taken then.
static HttpClientSettings probeTo(const QString& host) {
    HttpClientSettings settings = HttpClientSettings::defaults();
    settings.baseUrl = QUrl("https://" + host + "/api/v1");
    return settings;
}

// Out of line, in a file without an anonymous namespace: GCC 12 takes the bloc's coroutine frame
// for a type with internal linkage in the files that have one (-Wsubobject-linkage).
void ClientCore::connectTo(const ServerInfo& server) {
    bloc->add(VpnConnectRequested{server});
}

void ClientCore::disconnect() {
    bloc->add(VpnDisconnectRequested{});
}

ClientCore::ClientCore(const QString& tunnelSocket, const QString& probeHost)
    : secureStore(std::make_shared<KeychainSecureStore>()),
      tokens(std::make_shared<TokenStorage>(secureStore)),
      refresher(std::make_shared<TokenRefresher>(tokens)),
      api(std::make_shared<ApiClient>(std::make_shared<AuthInterceptor>(refresher, tokens))),
      auth(std::make_shared<AuthService>(api, tokens, refresher)),
      servers(std::make_shared<ServerService>(api)), keys(std::make_shared<KeyService>(api)),
      preferencesStore(PreferencesStore::open()),
      preferences(std::make_shared<ServerPreferences>(preferencesStore)),
      plugin(std::make_unique<LinuxTunnelPlugin>(tunnelSocket)),
      vpn(std::make_shared<WindowsVpnService>(plugin.get(), Clock::system(), probeTo(probeHost))),
      bloc(std::make_shared<VpnBloc>(vpn, keys, preferences)) {
    QObject::connect(bloc.get(), &StateHolder::stateChanged, &_receiver,
                     [this] { seen.append(bloc->state()); });
}

ClientCore::~ClientCore() {
    // The VPN service was given a bare pointer to the plug-in, so the plug-in must go last. The
    // bloc holds a share of the service and is let go first.
    bloc->close();
    bloc.reset();
    vpn.reset();
    plugin.reset();
}

// Messages keep the order in which they were shown, as in "first | second"; the result is empty if
// no error was recorded.
QString ClientCore::errorsSeen() const {
    QStringList messages;
    for (const VpnState& state : seen)
        if (const auto* error = std::get_if<VpnError>(&state))
            messages.append(error->message);
    return messages.join(" | ");
}

QString describe(const VpnState& state) {
    QString text = vpnStateName(state);
    if (const auto* connecting = std::get_if<VpnConnecting>(&state))
        text += "(" + connecting->server.code + ", " + vpnStageName(connecting->stage) + ")";
    if (const auto* connected = std::get_if<VpnConnected>(&state))
        text += "(" + connected->server.code + ")";
    if (const auto* error = std::get_if<VpnError>(&state))
        text += "(" + error->message + ")";
    return text;
}
