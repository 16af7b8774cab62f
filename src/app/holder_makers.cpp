#include "app/holder_makers.h"

#include "bloc/auth/auth_bloc.h"
#include "bloc/login/login_cubit.h"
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

HolderProvider::Makers standardHolderMakers() {
    return {
        {QStringLiteral("AuthBloc"), fromRegistry<AuthBloc>([](AuthBloc& auth) { auth.start(); })},
        {QStringLiteral("LoginCubit"), fromRegistry<LoginCubit>()},
    };
}
