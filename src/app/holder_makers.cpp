#include "app/holder_makers.h"

#include "bloc/app_gate/app_gate_cubit.h"
#include "bloc/auth/auth_bloc.h"
#include "bloc/login/login_cubit.h"
#include "bloc/profile/profile_cubit.h"
#include "bloc/register/register_cubit.h"
#include "bloc/register/register_link_cubit.h"
#include "bloc/servers/servers_cubit.h"
#include "bloc/vpn/vpn_bloc.h"
#include "config/injection.h"

namespace {

template <typename Holder>
HolderProvider::Maker fromRegistry(void (*afterCreation)(Holder&) = nullptr) {
    return [afterCreation]() -> std::shared_ptr<StateHolder> {
        std::shared_ptr<Holder> holder = sl.get<Holder>();
        if (afterCreation)
            afterCreation(*holder);
        return holder;
    };
}

} // namespace

// The loads below run on their own: each holder guards itself across its waits.
HolderProvider::Makers standardHolderMakers() {
    return {
        {QStringLiteral("AppGateCubit"),
         fromRegistry<AppGateCubit>([](AppGateCubit& gate) { gate.check(); })},
        {QStringLiteral("AuthBloc"), fromRegistry<AuthBloc>([](AuthBloc& auth) { auth.start(); })},
        {QStringLiteral("LoginCubit"), fromRegistry<LoginCubit>()},
        {QStringLiteral("RegisterLinkCubit"), fromRegistry<RegisterLinkCubit>()},
        {QStringLiteral("RegisterCubit"), fromRegistry<RegisterCubit>()},
        {QStringLiteral("ServersCubit"),
         fromRegistry<ServersCubit>([](ServersCubit& servers) { servers.load(); })},
        {QStringLiteral("ProfileCubit"),
         fromRegistry<ProfileCubit>([](ProfileCubit& profile) { profile.load(); })},
        // Made once, at the home screen's first lookup; the provider closes it on exit.
        {QStringLiteral("VpnBloc"), fromRegistry<VpnBloc>([](VpnBloc& vpn) { vpn.start(); })},
    };
}
