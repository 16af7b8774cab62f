/*
 * Loads the user's profile and publishes loading, then the account or an error text. reload starts
 * the coroutine load and leaves it running; nothing stops a second load from starting during the
 * first. projectionOf flattens the state into a map and uses the clock to decide the premium flag.
 */
#include "bloc/profile/profile_cubit.h"

#include "bloc/profile/profile_contract.h"

#include "utils/errors/error_messages.h"
#include "utils/errors/error_text.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcProfileCubit, "ProfileCubit")

ProfileCubit::ProfileCubit(std::shared_ptr<UserService> userService, Clock& clock, QObject* parent)
    : Cubit(ProfileLoading{}, parent), _userService(std::move(userService)), _clock(clock) {}

QCoro::Task<void> ProfileCubit::load() {
    // The first load publishes this although the constructor set an equal state, because Cubit
    // lets the very first publication through. A load started while the state is still loading
    // publishes nothing here.
    emitState(ProfileLoading{});
    QPointer self(this);
    // Held by the coroutine itself, so the service outlives the wait even when the cubit does not.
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

void ProfileCubit::reload() {
    load();
}

QVariantMap ProfileCubit::projectionOf(const ProfileState& state, Clock& clock) {
    using namespace ProfileContract;
    return std::visit(
        [&clock](const auto& s) -> QVariantMap {
            using S = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<S, ProfileLoading>) {
                return {{kindKey, Kind::loading}};
            } else if constexpr (std::is_same_v<S, ProfileFailure>) {
                return {{kindKey, Kind::failure}, {Key::message, s.message}};
            } else {
                const UserProfile& p = s.profile;
                // An absent date becomes an invalid QVariant, so its key stays in the map and
                // readers need not test for it.
                const auto dateOrNull = [](const std::optional<QDateTime>& d) {
                    return d ? QVariant(*d) : QVariant();
                };
                return {{kindKey, Kind::loaded},
                        {Key::id, p.id},
                        {Key::username, p.username},
                        {Key::tier, p.tier},
                        {Key::isPremium, p.isPremium(clock)},
                        {Key::premiumUntil, dateOrNull(p.premiumUntil)},
                        {Key::expiresAt, dateOrNull(p.expiresAt)},
                        {Key::preferredProtocol,
                         p.preferredProtocol ? QVariant(*p.preferredProtocol) : QVariant()}};
            }
        },
        state);
}
