#include "config/injection.h"

ServiceLocator sl;

// Each registration's slot is marked below in lookup order; singletons first, then the factories
// of state holders. Construction routines look their collaborators up, so a lookup builds the
// chain it needs on demand.
void setupInjection() {
    sl.reset();

    // 1 TokenStorage

    // 2 ServerPreferences

    // 3 TokenRefresher

    // 4 AuthInterceptor

    // 5 ApiClient

    // 6 SessionRefreshScheduler

    // 7 AuthService

    // 8 RegisterService

    // 9 ServerService

    // 10 UserService

    // 11 KeyService

    // 12 VpnService

    // 13 AppVersionService

    // 14 AppGateCubit

    // 15 AuthBloc

    // 16 LoginCubit

    // 17 RegisterLinkCubit

    // 18 RegisterCubit

    // 19 ServersCubit

    // 20 ProfileCubit

    // 21 VpnBloc
}
