#pragma once

#include "app/holder_provider.h"
#include "app/link_actions.h"
#include "app/notice_center.h"
#include "app/root_gate_model.h"
#include "app/route_generator.h"
#include "bloc/app_gate/app_gate_cubit.h"
#include "bloc/auth/auth_bloc.h"
#include "bloc/login/login_cubit.h"
#include "bloc/profile/profile_cubit.h"
#include "bloc/register/register_cubit.h"
#include "bloc/register/register_link_cubit.h"
#include "bloc/servers/servers_cubit.h"
#include "bloc/vpn/vpn_bloc.h"
#include "fake_clock.h"
#include "holder_state_seam.h"
#include "memory_secure_store.h"
#include "recording_link_opener.h"
#include "scripted_tunnel_plugin.h"
#include "test_https_server.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QUrl>

#include <memory>
#include <optional>
#include <type_traits>

// The whole interface in its window, over real state holders from the service registry and a
// loopback HTTPS backend that by default never answers, so whatever a screen asks for stays in
// flight until the test answers it or publishes the outcome into the holder. The shared holders
// start as the real ones do (AppGateChecking, AuthUnknown, VpnInitial) but are not started; a
// session's tokens are stored (in memory) from the start. The connection holder drives a scripted
// tunnel plug-in of the harness's own whose stops are held, so a connect stays at its first stage
// (the key is never answered) and a disconnect at VpnDisconnecting.
class ViewHarness {
public:
    ViewHarness();
    ~ViewHarness();

    AppGateCubit* gate() const { return _gate; }
    AuthBloc* auth() const { return _auth; }
    VpnBloc* vpn() const { return _vpn; }
    // What the views asked of the connection holder, as its own states show it: "connect:<code>"
    // for each connect it began, "disconnect" for each disconnect. States published through
    // publish() are not counted.
    const QStringList& vpnRequests() const { return _vpnRequests; }
    void clearVpnRequests() { _vpnRequests.clear(); }
    ScriptedTunnelPlugin& tunnel() { return *_tunnel; }
    // The newest login screen's holder.
    LoginCubit* login() const { return _login; }
    // The newest holders of the home, profile and registration screens.
    ServersCubit* servers() const { return _servers; }
    ProfileCubit* profile() const { return _profile; }
    RegisterLinkCubit* registerLink() const { return _registerLink; }
    RegisterCubit* registration() const { return _registration; }

    // Publishes `state` into a real holder, as its own methods would.
    template <typename Holder, typename State> void publish(Holder* holder, const State& state) {
        if (!holder)
            return;
        if constexpr (std::is_same_v<Holder, VpnBloc>)
            _seamVpnState = VpnState(state);
        HolderStateSeam::publish(*holder, state);
        _seamVpnState.reset();
    }

    TestHttpsServer& backend() { return *_backend; }
    // The requests the backend received on `path` (relative to /api/v1).
    QList<RecordedRequest> requestsTo(const QString& path) const;
    // The date premium is judged on: 2026-01-01 12:00 UTC.
    FakeClock& clock() { return _clock; }
    // An account of the premium tier or the free one.
    static UserProfile account(const QString& username, bool premium = false,
                               std::optional<QDateTime> premiumUntil = {},
                               std::optional<QDateTime> expiresAt = {});

    // The logins sent, as "username:password".
    QStringList loginsSent() const;
    // The accounts sent, as "register|first|last|password|phone|key|username".
    QStringList registrationsSent() const;
    // How many times the catalogue was asked for.
    int catalogueRequests() const;
    // How many times the profile screen asked for the account (each catalogue load asks too).
    int profileRequests() const;
    // How many bot links were asked for.
    int botLinkRequests() const;
    // Whether a sign-out has been asked of the session holder (it signs out from then on).
    bool signingOut() const {
        return _auth && std::holds_alternative<AuthLoggingOut>(_auth->state());
    }
    MemorySecureStore& secrets() { return *_secrets; }
    // Holder types in the order they were made.
    const QStringList& creationOrder() const { return _created; }
    RecordingLinkOpener& links() { return *_opener; }
    NoticeCenter& notices() { return _notices; }
    RouteGenerator& routes() { return _routes; }
    QQuickWindow* window() const { return _window; }

    // The visible item with this objectName (the topmost when several), or null.
    QQuickItem* find(const QString& objectName) const;
    QQuickItem* navigator() const { return find(QStringLiteral("navigator")); }
    int depth() const;
    // The screen the root gate shows ("splash", "welcome", …).
    RootGateModel::Screen rootScreen() const;
    // The first screen visible to the user: the top of the navigator.
    bool showsOnTop(const QString& objectName) const;

    // Real input: a click in the middle of the item, and typing into a text field.
    void click(QQuickItem* item);
    void click(const QString& objectName);
    void typeInto(const QString& fieldObjectName, const QString& text);
    void pressReturnIn(const QString& fieldObjectName);
    // Lets transitions and animations finish.
    void settle(int ms = 450);

    // Pushes a screen by its URL, as the screens themselves do.
    void push(const QString& url);
    // Pushes the account form as a registration link with these names opens it; true once the
    // form and its holder are up.
    bool pushRegisterForm(const QString& firstName, const QString& lastName);

    // Takes the window's picture into $ZELMORA_SCREENSHOT_DIR/<name>.png.
    bool screenshot(const QString& name);

private:
    void bringIntoView(QQuickItem* item);
    void noteVpnRequest(const VpnState& state);

    // Made first: the services take the backend's address and CA when they are made.
    std::unique_ptr<TestHttpsServer> _backend = TestHttpsServer::startAsDefaultBackend();
    std::shared_ptr<MemorySecureStore> _secrets = std::make_shared<MemorySecureStore>();
    FakeClock _clock;
    NoticeCenter _notices{Clock::system()};
    LinkActions _linkActions{_notices};
    std::shared_ptr<RecordingLinkOpener> _opener = std::make_shared<RecordingLinkOpener>();
    // Outlives the connection holder, which the provider closes.
    std::unique_ptr<ScriptedTunnelPlugin> _tunnel = std::make_unique<ScriptedTunnelPlugin>();
    std::unique_ptr<HolderProvider> _holders;
    RouteGenerator _routes{nullptr};
    std::unique_ptr<QQmlApplicationEngine> _engine;
    QPointer<QQuickWindow> _window;
    QPointer<AppGateCubit> _gate;
    QPointer<AuthBloc> _auth;
    QPointer<VpnBloc> _vpn;
    QStringList _vpnRequests;
    // The state publish() is putting into the connection holder, while it does.
    std::optional<VpnState> _seamVpnState;
    QPointer<LoginCubit> _login;
    QPointer<ServersCubit> _servers;
    QPointer<ProfileCubit> _profile;
    QPointer<RegisterLinkCubit> _registerLink;
    QPointer<RegisterCubit> _registration;
    QStringList _created;
};
