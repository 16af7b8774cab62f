// Every registration of the application's service locator: shared services, new state holders
// in their first state, and a second setup that starts from nothing.
#include "bloc/app_gate/app_gate_cubit.h"
#include "bloc/auth/auth_bloc.h"
#include "bloc/login/login_cubit.h"
#include "bloc/profile/profile_cubit.h"
#include "bloc/register/register_cubit.h"
#include "bloc/register/register_link_cubit.h"
#include "bloc/servers/servers_cubit.h"
#include "bloc/vpn/vpn_bloc.h"
#include "config/injection.h"
#include "scripted_tunnel_plugin.h"
#include "services/api_client.h"
#include "services/app_version_service.h"
#include "services/auth_interceptor.h"
#include "services/auth_service.h"
#include "services/key_service.h"
#include "services/register_service.h"
#include "services/server_preferences.h"
#include "services/server_service.h"
#include "services/session_refresh_scheduler.h"
#include "services/token_refresher.h"
#include "services/token_storage.h"
#include "services/user_service.h"
#include "services/windows/windows_vpn_service.h"

#include <QTest>

#include <functional>
#include <memory>
#include <utility>

namespace {

// One table row with the registered type erased, so that services and state holders of unrelated
// types can share one list and one test body.
struct Registration {
    const char* name;
    // One instance for the application, or a new one at every lookup.
    bool shared;
    // Two lookups in a row.
    std::function<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>()> lookUpTwice;
    // Whether a state holder starts in the state it should (always true for a service).
    std::function<bool()> startsRight;
};

// Makes the row for a shared service. The lookups sit inside a lambda and run only when the test
// calls it, so the table can be built before setupInjection has registered anything.
template <typename T> Registration service(const char* name) {
    return {name, true,
            [] {
                // Both results are held at once. If the first were released before the second
                // lookup, a new object could land on the same address and look shared.
                return std::pair<std::shared_ptr<void>, std::shared_ptr<void>>(sl.get<T>(),
                                                                               sl.get<T>());
            },
            [] { return true; }};
}

// Makes the row for a state holder, which is new at each lookup. First is the alternative its
// state variant must hold at the start.
template <typename T, typename First> Registration holder(const char* name) {
    return {name, false,
            [] {
                return std::pair<std::shared_ptr<void>, std::shared_ptr<void>>(sl.get<T>(),
                                                                               sl.get<T>());
            },
            [] { return std::holds_alternative<First>(sl.get<T>()->state()); }};
}

// Built once, at the first call, and kept for the whole run, so references and name pointers taken
// from it stay valid.
const QList<Registration>& registrations() {
    static const QList<Registration> rows{
        service<TokenStorage>("TokenStorage"),
        service<ServerPreferences>("ServerPreferences"),
        service<TokenRefresher>("TokenRefresher"),
        service<AuthInterceptor>("AuthInterceptor"),
        service<ApiClient>("ApiClient"),
        service<SessionRefreshScheduler>("SessionRefreshScheduler"),
        service<AuthService>("AuthService"),
        service<RegisterService>("RegisterService"),
        service<ServerService>("ServerService"),
        service<UserService>("UserService"),
        service<KeyService>("KeyService"),
        service<VpnService>("VpnService"),
        service<AppVersionService>("AppVersionService"),
        holder<AppGateCubit, AppGateChecking>("AppGateCubit"),
        holder<AuthBloc, AuthUnknown>("AuthBloc"),
        holder<LoginCubit, LoginInitial>("LoginCubit"),
        holder<RegisterLinkCubit, RegisterLinkInitial>("RegisterLinkCubit"),
        holder<RegisterCubit, RegisterInitial>("RegisterCubit"),
        holder<ServersCubit, ServersInitial>("ServersCubit"),
        holder<ProfileCubit, ProfileLoading>("ProfileCubit"),
        holder<VpnBloc, VpnInitial>("VpnBloc"),
    };
    return rows;
}

} // namespace

class TestRegistrations : public QObject {
    Q_OBJECT
    ScriptedTunnelPlugin* _plugin = nullptr;

private slots:
    // Runs once before all tests, so the scripted plug-in is already the default when the first
    // setupInjection is called. The pointer is kept so that a test can count the calls made to it.
    void initTestCase() {
        _plugin = new ScriptedTunnelPlugin;
        TunnelPlugin::setDefaultInstance(_plugin);
    }

    void everyRegistration_data() {
        // Only the index goes through the table; the test body fetches the row again, so
        // Registration need not be a metatype.
        QTest::addColumn<int>("row");
        for (int row = 0; row < registrations().size(); ++row)
            QTest::newRow(registrations().at(row).name) << row;
    }
    void everyRegistration() {
        QFETCH(int, row);
        // Setting up for each row keeps the rows independent: no row sees a service made by the
        // one before.
        setupInjection();
        const Registration& registration = registrations().at(row);
        const auto [first, second] = registration.lookUpTwice();
        // Needed before the comparison, because two null pointers would be equal and pass for a
        // shared service.
        QVERIFY(first);
        // Checks both kinds at once: for ApiClient shared is true and the pointers must match, for
        // LoginCubit it is false and they must differ.
        QCOMPARE(first == second, registration.shared);
        QVERIFY(registration.startsRight());
    }

    void aSecondSetupStartsFromNothing() {
        setupInjection();
        // Holding the old client across the second setup keeps its address taken, so a different
        // pointer really means a different object.
        const auto api = sl.get<ApiClient>();
        setupInjection();
        QVERIFY(sl.get<ApiClient>() != api);
    }

    // The desktop's VPN service drives the plug-in's default instance.
    void theVpnServiceDrivesTheDefaultPlugin() {
        setupInjection();
        // The locator hands out the VpnService interface; the cast shows which implementation
        // stands behind it.
        QVERIFY(std::dynamic_pointer_cast<WindowsVpnService>(sl.get<VpnService>()));
        const auto bloc = sl.get<VpnBloc>();
        // The plug-in is the same object for all tests of the class, so calls are counted from
        // here rather than from zero.
        const int before = int(_plugin->initializeCalls.size());
        bloc->start();
        // The state need not be reached when start returns; this form runs the event loop and
        // retries until it matches or times out.
        QTRY_COMPARE(bloc->state(), VpnState(VpnDisconnected{}));
        QCOMPARE(int(_plugin->initializeCalls.size()), before + 1);
        bloc->close();
    }
};

QTEST_GUILESS_MAIN(TestRegistrations)
#include "test_registrations.moc"
