#pragma once

#include "platform/app_lifecycle.h"
#include "services/token_refresher.h"
#include "services/token_storage.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>

// While signed in, refreshes the pair shortly before the access token runs out, retries a
// refresh that failed while the session was kept, and checks again when the application
// returns to the foreground (a timer may have slept through the expiry). Never ends the
// session itself.
//
// One refresh at most is scheduled per pair. A pair that arrives with less than the refresh
// lead left (a backend with short-lived access tokens, or a device clock ahead of the
// backend's) is refreshed at half its remaining lifetime instead of at once, and never sooner
// than minimumGap after the last refresh, so such a pair cannot start a refresh loop.
class SessionRefreshScheduler : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds defaultRetryDelay{60};
    static constexpr std::chrono::seconds minimumGap{10};

    SessionRefreshScheduler(std::shared_ptr<TokenRefresher> refresher,
                            std::shared_ptr<TokenStorage> storage, Clock& clock = Clock::system(),
                            AppLifecycle& lifecycle = AppLifecycle::instance(),
                            std::chrono::seconds retryDelay = defaultRetryDelay);
    ~SessionRefreshScheduler() override;

    void start();
    void stop();
    bool isRunning() const { return _running; }
    void didChangeAppLifecycleState(AppLifecycle::State state);

private:
    // Each runs to its end on its own; `run` is the start() it belongs to, so a continuation
    // of an earlier run never re-arms a timer after stop() (or after stop() and start()).
    QCoro::Task<void> _scheduleFromStorage(quint64 run);
    void _scheduleFor(const AuthTokens& tokens);
    std::chrono::milliseconds _delayFor(const AuthTokens& tokens) const;
    bool _tooSoonAfterRefresh() const;
    QCoro::Task<void> _tick(quint64 run);
    void _arm(std::chrono::milliseconds delay);
    bool _isCurrent(quint64 run) const { return _running && run == _run; }

    std::shared_ptr<TokenRefresher> _refresher;
    std::shared_ptr<TokenStorage> _storage;
    Clock& _clock;
    AppLifecycle& _lifecycle;
    std::chrono::seconds _retryDelay;
    // The pair the timer is armed for, and the last pair a tick received in its place (by
    // this scheduler's refresh or another caller's) with the time it arrived.
    std::optional<AuthTokens> _scheduled;
    std::optional<AuthTokens> _renewed;
    QDateTime _renewedAt;
    bool _running = false;
    quint64 _run = 0;
    std::unique_ptr<Timer> _timer;
    QMetaObject::Connection _lifecycleConnection;
};
