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

    // Whether the loaded account is premium now (false while nothing is loaded).
    bool isPremium() const;

private:
    std::shared_ptr<UserService> _userService;
    Clock& _clock;
};
