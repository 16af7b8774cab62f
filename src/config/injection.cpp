/*
 * Wires the application's object graph into one global locator. Each registration stores a lambda
 * that looks its collaborators up when it runs, so the order of registrations does not matter but
 * the dependencies must not form a cycle. Services are registered as shared singletons, while the
 * state holders on top of them come from factories. The longest chain runs from a holder through a
 * service, the API client and the interceptor down to the token refresher and token storage.
 */
#include "config/injection.h"

#include "bloc/app_gate/app_gate_cubit.h"
#include "bloc/auth/auth_bloc.h"
#include "bloc/login/login_cubit.h"
#include "bloc/profile/profile_cubit.h"
#include "bloc/register/register_cubit.h"
#include "bloc/register/register_link_cubit.h"
#include "bloc/servers/servers_cubit.h"
#include "bloc/vpn/vpn_bloc.h"
#include "platform/preferences_store.h"
#include "platform/secure_store.h"
#include "platform/tunnel_plugin.h"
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

// Global, so the lambdas below reach it without capturing anything; it has to outlive their use.
ServiceLocator sl;

// Singletons first, then the factories of state holders. Construction routines look their
// collaborators up, so a lookup builds the chain it needs on demand.
void setupInjection() {
    // Comes before the first registration, so a repeated set-up starts over instead of adding to
    // earlier entries.
    sl.reset();

    sl.registerLazySingleton<TokenStorage>(
        [] { return std::make_shared<TokenStorage>(std::make_shared<KeychainSecureStore>()); });

    sl.registerLazySingleton<ServerPreferences>(
        [] { return std::make_shared<ServerPreferences>(PreferencesStore::open()); });

    // Takes only the storage and not ApiClient. ApiClient needs the interceptor, which needs this
    // refresher, so asking for the client here would close a cycle.
    sl.registerLazySingleton<TokenRefresher>(
        [] { return std::make_shared<TokenRefresher>(sl.get<TokenStorage>()); });

    sl.registerLazySingleton<AuthInterceptor>([] {
        return std::make_shared<AuthInterceptor>(sl.get<TokenRefresher>(), sl.get<TokenStorage>());
    });

    sl.registerLazySingleton<ApiClient>(
        [] { return std::make_shared<ApiClient>(sl.get<AuthInterceptor>()); });

    // Gets the same refresher and storage as the interceptor, so timed refreshes and those made
    // for requests work on one set of tokens.
    sl.registerLazySingleton<SessionRefreshScheduler>([] {
        return std::make_shared<SessionRefreshScheduler>(sl.get<TokenRefresher>(),
                                                         sl.get<TokenStorage>());
    });

    // Looking this up first builds storage, refresher, interceptor and client on the way; the
    // later lookups of storage and refresher find the same instances.
    sl.registerLazySingleton<AuthService>([] {
        return std::make_shared<AuthService>(sl.get<ApiClient>(), sl.get<TokenStorage>(),
                                             sl.get<TokenRefresher>());
    });

    sl.registerLazySingleton<RegisterService>(
        [] { return std::make_shared<RegisterService>(sl.get<ApiClient>()); });

    sl.registerLazySingleton<ServerService>(
        [] { return std::make_shared<ServerService>(sl.get<ApiClient>()); });

    sl.registerLazySingleton<UserService>(
        [] { return std::make_shared<UserService>(sl.get<ApiClient>()); });

    sl.registerLazySingleton<KeyService>(
        [] { return std::make_shared<KeyService>(sl.get<ApiClient>()); });

    // Always the flavour that also clears a leftover configuration file; the plug-in's default
    // instance is made here at the first lookup.
    sl.registerLazySingleton<VpnService>(
        [] { return std::make_shared<WindowsVpnService>(TunnelPlugin::defaultInstance()); });

    sl.registerLazySingleton<AppVersionService>(
        [] { return std::make_shared<AppVersionService>(); });

    // From here on each run of a lambda makes a new holder, while the services passed to it are
    // shared.
    sl.registerFactory<AppGateCubit>(
        [] { return std::make_shared<AppGateCubit>(sl.get<AppVersionService>()); });

    sl.registerFactory<AuthBloc>([] {
        return std::make_shared<AuthBloc>(sl.get<AuthService>(), sl.get<SessionRefreshScheduler>());
    });

    sl.registerFactory<LoginCubit>(
        [] { return std::make_shared<LoginCubit>(sl.get<AuthService>()); });

    sl.registerFactory<RegisterLinkCubit>(
        [] { return std::make_shared<RegisterLinkCubit>(sl.get<RegisterService>()); });

    sl.registerFactory<RegisterCubit>(
        [] { return std::make_shared<RegisterCubit>(sl.get<RegisterService>()); });

    // Shares its ServerPreferences with VpnBloc, so both work on the same stored server data.
    sl.registerFactory<ServersCubit>([] {
        return std::make_shared<ServersCubit>(sl.get<ServerService>(), sl.get<UserService>(),
                                              sl.get<ServerPreferences>());
    });

    sl.registerFactory<ProfileCubit>(
        [] { return std::make_shared<ProfileCubit>(sl.get<UserService>()); });

    // Clock, lifecycle and parent keep their defaults: the system clock and two null pointers. The
    // bloc is handed out without start() having been called, which is left to whoever looks it up.
    sl.registerFactory<VpnBloc>([] {
        return std::make_shared<VpnBloc>(sl.get<VpnService>(), sl.get<KeyService>(),
                                         sl.get<ServerPreferences>());
    });
}
