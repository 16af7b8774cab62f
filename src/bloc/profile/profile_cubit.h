#pragma once

#include "bloc/cubit.h"
#include "bloc/profile/profile_state.h"
#include "services/user_service.h"

#include <QCoro/QCoroTask>

#include <memory>

// The profile screen's account data. Loads may overlap (a refresh during a retry); the answer
// that arrives last is the state that remains.
class ProfileCubit : public Cubit<ProfileState> {
    Q_OBJECT
public:
    explicit ProfileCubit(std::shared_ptr<UserService> userService, Clock& clock = Clock::system(),
                          QObject* parent = nullptr);

    // Ends in ProfileLoaded or ProfileFailure. Never fails.
    QCoro::Task<void> load();

    // For the screen: start a load.
    Q_INVOKABLE void reload();

    // Keyed as ProfileContract; premium as of `clock`.
    QVariantMap projection() const override { return projectionOf(state(), _clock); }
    static QVariantMap projectionOf(const ProfileState& state, Clock& clock);

private:
    std::shared_ptr<UserService> _userService;
    Clock& _clock;
};
