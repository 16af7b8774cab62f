#pragma once

#include "bloc/auth/auth_event.h"
#include "bloc/auth/auth_state.h"
#include "bloc/bloc.h"
#include "services/auth_service.h"
#include "services/session_refresh_scheduler.h"

#include <chrono>
#include <memory>

// The application-wide authentication state machine. Runs the refresh scheduler exactly while
// the state is AuthAuthenticated and turns session-expired notifications into a signed-out
// state with a message.
class AuthBloc : public Bloc<AuthState, AuthEvent> {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds minimumSplashTime{1500};

    AuthBloc(std::shared_ptr<AuthService> service,
             std::shared_ptr<SessionRefreshScheduler> scheduler, Clock& clock = Clock::system(),
             QObject* parent = nullptr);

    // AuthStarted and AuthLogoutRequested.
    void start();
    void requestLogout();

protected:
    void onChange(const AuthState& current, const AuthState& next) override;
    void onClose() override;

private:
    QCoro::Task<void> _onStarted(const StateEmitter& publish);
    QCoro::Task<void> _onLoggedIn(const StateEmitter& publish);
    QCoro::Task<void> _onLogoutRequested(const StateEmitter& publish);
    QCoro::Task<void> _onSessionExpired(const StateEmitter& publish);

    std::shared_ptr<AuthService> _service;
    std::shared_ptr<SessionRefreshScheduler> _scheduler;
    Clock& _clock;
    QMetaObject::Connection _sessionExpiredSubscription;
};
