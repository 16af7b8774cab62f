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

struct Registration {
    const char* name;
    // One instance for the application, or a new one at every lookup.
    bool shared;
    // Two lookups in a row.
    std::function<std::pair<std::shared_ptr<void>, std::shared_ptr<void>>()> lookUpTwice;
    // A state holder's first state as its projection names it; empty for a service.
    std::function<QString()> firstKind;
};

template <typename T> Registration service(const char* name) {
    return {name, true,
            [] {
                return std::pair<std::shared_ptr<void>, std::shared_ptr<void>>(sl.get<T>(),
                                                                               sl.get<T>());
            },
            [] { return QString(); }};
}

template <typename T> Registration holder(const char* name) {
    return {name, false,
            [] {
                return std::pair<std::shared_ptr<void>, std::shared_ptr<void>>(sl.get<T>(),
                                                                               sl.get<T>());
            },
            [] { return sl.get<T>()->projection().value(QStringLiteral("kind")).toString(); }};
}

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
        holder<AppGateCubit>("AppGateCubit"),
        holder<AuthBloc>("AuthBloc"),
        holder<LoginCubit>("LoginCubit"),
        holder<RegisterLinkCubit>("RegisterLinkCubit"),
        holder<RegisterCubit>("RegisterCubit"),
        holder<ServersCubit>("ServersCubit"),
        holder<ProfileCubit>("ProfileCubit"),
        holder<VpnBloc>("VpnBloc"),
    };
    return rows;
}

} // namespace

class TestRegistrations : public QObject {
    Q_OBJECT
    ScriptedTunnelPlugin* _plugin = nullptr;

private slots:
    void initTestCase() {
        _plugin = new ScriptedTunnelPlugin;
        TunnelPlugin::setDefaultInstance(_plugin);
    }

    void everyRegistration_data() {
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("firstKind");
        const QHash<QString, QString> kinds{
            {"AppGateCubit", "AppGateChecking"},  {"AuthBloc", "AuthUnknown"},
            {"LoginCubit", "LoginInitial"},       {"RegisterLinkCubit", "RegisterLinkInitial"},
            {"RegisterCubit", "RegisterInitial"}, {"ServersCubit", "ServersInitial"},
            {"ProfileCubit", "ProfileLoading"},   {"VpnBloc", "VpnInitial"},
        };
        for (int row = 0; row < registrations().size(); ++row) {
            const char* name = registrations().at(row).name;
            QTest::newRow(name) << row << kinds.value(QString::fromLatin1(name));
        }
    }
    void everyRegistration() {
        QFETCH(int, row);
        QFETCH(QString, firstKind);
        setupInjection();
        const Registration& registration = registrations().at(row);
        const auto [first, second] = registration.lookUpTwice();
        QVERIFY(first);
        QCOMPARE(first == second, registration.shared);
        QCOMPARE(registration.firstKind(), firstKind);
    }

    void aSecondSetupStartsFromNothing() {
        setupInjection();
        const auto api = sl.get<ApiClient>();
        setupInjection();
        QVERIFY(sl.get<ApiClient>() != api);
    }

    // The desktop's VPN service drives the plug-in's default instance.
    void theVpnServiceDrivesTheDefaultPlugin() {
        setupInjection();
        QVERIFY(std::dynamic_pointer_cast<WindowsVpnService>(sl.get<VpnService>()));
        const auto bloc = sl.get<VpnBloc>();
        const int before = int(_plugin->initializeCalls.size());
        bloc->start();
        QTRY_COMPARE(bloc->state(), VpnState(VpnDisconnected{}));
        QCOMPARE(int(_plugin->initializeCalls.size()), before + 1);
        bloc->close();
    }
};

QTEST_GUILESS_MAIN(TestRegistrations)
#include "test_registrations.moc"
