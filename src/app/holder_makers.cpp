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
HolderProvider::Maker<Holder> fromRegistry(void (*afterCreation)(Holder&) = nullptr) {
    return [afterCreation] {
        std::shared_ptr<Holder> holder = sl.get<Holder>();
        if (afterCreation)
            afterCreation(*holder);
        return holder;
    };
}

} // namespace

// The loads below run on their own: each holder guards itself across its waits.
HolderProvider::Makers standardHolderMakers() {
    HolderProvider::Makers makers;
    makers.add(fromRegistry<AppGateCubit>([](AppGateCubit& gate) { gate.check(); }))
        .add(fromRegistry<AuthBloc>([](AuthBloc& auth) { auth.start(); }))
        .add(fromRegistry<LoginCubit>())
        .add(fromRegistry<RegisterLinkCubit>())
        .add(fromRegistry<RegisterCubit>())
        .add(fromRegistry<ServersCubit>([](ServersCubit& servers) { servers.load(); }))
        .add(fromRegistry<ProfileCubit>([](ProfileCubit& profile) { profile.load(); }))
        // Made once, at the home screen's first lookup; the provider closes it on exit.
        .add(fromRegistry<VpnBloc>([](VpnBloc& vpn) { vpn.start(); }));
    return makers;
}
