/*
 * Tracks whether the user is signed in, with one handler per event that publishes the resulting
 * state. Handlers are not queued: one may start while another waits, so the logout and expiry
 * handlers look at the current state first to decide whether their event still counts. The refresh
 * scheduler follows the published states through onChange(), so no handler has to start or stop
 * it.
 */
#include "bloc/auth/auth_bloc.h"

#include "utils/errors/error_messages.h"
#include "utils/errors/error_text.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcAuthBloc, "AuthBloc")

AuthBloc::AuthBloc(std::shared_ptr<AuthService> service,
                   std::shared_ptr<SessionRefreshScheduler> scheduler, Clock& clock,
                   QObject* parent)
    : Bloc(AuthUnknown{}, parent), _service(std::move(service)), _scheduler(std::move(scheduler)),
      _clock(clock) {
    on<AuthStarted>(
        [this](const AuthStarted&, const StateEmitter& publish) { return _onStarted(publish); });
    on<AuthLoggedIn>(
        [this](const AuthLoggedIn&, const StateEmitter& publish) { return _onLoggedIn(publish); });
    on<AuthLogoutRequested>([this](const AuthLogoutRequested&, const StateEmitter& publish) {
        return _onLogoutRequested(publish);
    });
    on<AuthSessionExpired>([this](const AuthSessionExpired&, const StateEmitter& publish) {
        return _onSessionExpired(publish);
    });
    _sessionExpiredSubscription = connect(_service.get(), &AuthService::sessionExpired, this,
                                          [this] { add(AuthSessionExpired{}); });
}

void AuthBloc::start() {
    add(AuthStarted{});
}

void AuthBloc::requestLogout() {
    add(AuthLogoutRequested{});
}

QCoro::Task<void> AuthBloc::_onStarted(const StateEmitter& publish) {
    QPointer self(this);
    auto service = _service;
    // The restore runs alongside the minimum splash time; the result shows after both.
    auto restoring = service->restoreSession();
    // A restore that takes 400 ms still shows its result at 1500 ms; one that takes 2000 ms shows
    // it at 2000 ms.
    co_await _clock.sleep(minimumSplashTime);
    std::optional<AuthTokens> tokens;
    // A restore that throws leaves the tokens empty and so ends signed out, just like having no
    // saved session.
    try {
        tokens = co_await restoring;
    } catch (...) {
        if (self)
            qCWarning(lcAuthBloc).noquote()
                << "⚠️ restoring the session failed:" << errorText(std::current_exception());
    }
    if (!self)
        co_return;
    if (tokens) {
        qCInfo(lcAuthBloc) << "🔐 session restored";
        publish(AuthAuthenticated{});
    } else {
        qCInfo(lcAuthBloc) << "🔓 no saved session";
        publish(AuthUnauthenticated{});
    }
}

QCoro::Task<void> AuthBloc::_onLoggedIn(const StateEmitter& publish) {
    qCInfo(lcAuthBloc) << "✅ logged in";
    publish(AuthAuthenticated{});
    co_return;
}

QCoro::Task<void> AuthBloc::_onLogoutRequested(const StateEmitter& publish) {
    // Without this, a second request arriving during the wait below would call the service's
    // logout() again.
    if (std::holds_alternative<AuthLoggingOut>(state()))
        co_return;
    qCInfo(lcAuthBloc) << "🚪 logout requested";
    // Published before the wait, because leaving AuthAuthenticated stops the refresh scheduler and
    // makes _onSessionExpired() ignore notifications that arrive during the logout.
    publish(AuthLoggingOut{});
    QPointer self(this);
    auto service = _service;
    std::exception_ptr failure;
    try {
        co_await service->logout();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    // A failed logout is only logged; the state ends signed out either way.
    if (failure)
        qCWarning(lcAuthBloc).noquote() << "⚠️ logout threw:" << errorText(failure);
    publish(AuthUnauthenticated{});
}

QCoro::Task<void> AuthBloc::_onSessionExpired(const StateEmitter& publish) {
    // Several notifications for one session give one message: the first leaves AuthAuthenticated
    // and the others end here.
    if (!std::holds_alternative<AuthAuthenticated>(state()))
        co_return;
    qCInfo(lcAuthBloc) << "⏰ session expired";
    publish(AuthUnauthenticated{ErrorMessages::sessionEnded()});
    co_return;
}

void AuthBloc::onChange(const AuthState& /*current*/, const AuthState& next) {
    if (std::holds_alternative<AuthAuthenticated>(next))
        _scheduler->start();
    else
        _scheduler->stop();
}

void AuthBloc::onClose() {
    // A closed holder publishes nothing, so onChange() can no longer stop the scheduler.
    _scheduler->stop();
    disconnect(_sessionExpiredSubscription);
    Bloc::onClose();
}
