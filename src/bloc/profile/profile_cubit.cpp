/*
 * Loads the account for the profile screen and publishes it, or a displayable text when the
 * request fails.
 */
#include "bloc/profile/profile_cubit.h"

#include "utils/errors/error_messages.h"
#include "utils/errors/error_text.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcProfileCubit, "ProfileCubit")

ProfileCubit::ProfileCubit(std::shared_ptr<UserService> userService, Clock& clock, QObject* parent)
    : Cubit(ProfileLoading{}, parent), _userService(std::move(userService)), _clock(clock) {}

QCoro::Task<void> ProfileCubit::load() {
    // The first load publishes this even though it equals the initial state; a later one replaces
    // the shown profile or failure until the new result arrives.
    emitState(ProfileLoading{});
    QPointer self(this);
    auto userService = _userService;
    std::exception_ptr failure;
    try {
        UserProfile profile = co_await userService->me();
        if (!self)
            co_return;
        emitState(ProfileLoaded{std::move(profile)});
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    qCWarning(lcProfileCubit).noquote() << "❌ load failed:" << errorText(failure);
    emitState(ProfileFailure{ErrorMessages::of(failure)});
}

bool ProfileCubit::isPremium() const {
    const auto* loaded = std::get_if<ProfileLoaded>(&state());
    // Worked out against the clock at each call rather than stored, and false while loading or
    // after a failure.
    return loaded && loaded->profile.isPremium(_clock);
}
