#include "services/session_refresh_scheduler.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSessionRefreshScheduler, "SessionRefreshScheduler")

using namespace std::chrono;

SessionRefreshScheduler::SessionRefreshScheduler(std::shared_ptr<TokenRefresher> refresher,
                                                 std::shared_ptr<TokenStorage> storage,
                                                 Clock& clock, AppLifecycle& lifecycle,
                                                 seconds leadTime, seconds retryDelay)
    : _refresher(std::move(refresher)), _storage(std::move(storage)), _clock(clock),
      _lifecycle(lifecycle), _leadTime(leadTime), _retryDelay(retryDelay),
      _timer(_clock.createTimer()) {
    connect(_timer.get(), &Timer::timeout, this, [this] { _tick(_run); });
}

SessionRefreshScheduler::~SessionRefreshScheduler() {
    disconnect(_lifecycleConnection);
}

void SessionRefreshScheduler::start() {
    if (_running)
        return;
    _running = true;
    ++_run;
    _lifecycleConnection = connect(&_lifecycle, &AppLifecycle::stateChanged, this,
                                   &SessionRefreshScheduler::didChangeAppLifecycleState);
    qCInfo(lcSessionRefreshScheduler) << "▶️ started";
    _scheduleFromStorage(_run);
}

void SessionRefreshScheduler::stop() {
    if (!_running)
        return;
    _running = false;
    _timer->stop();
    disconnect(_lifecycleConnection);
    qCInfo(lcSessionRefreshScheduler) << "⏹️ stopped";
}

void SessionRefreshScheduler::didChangeAppLifecycleState(AppLifecycle::State state) {
    if (state != AppLifecycle::State::Resumed || !_running)
        return;
    qCInfo(lcSessionRefreshScheduler) << "📱 app resumed → checking tokens";
    _timer->stop();
    _tick(_run);
}

QCoro::Task<void> SessionRefreshScheduler::_scheduleFromStorage(quint64 run) {
    QPointer self(this);
    auto storage = _storage;
    const std::optional<AuthTokens> tokens = co_await storage->read();
    if (!self || !_isCurrent(run))
        co_return;
    if (!tokens) {
        qCInfo(lcSessionRefreshScheduler) << "no session → stopping";
        stop();
        co_return;
    }
    _scheduleFor(*tokens);
}

void SessionRefreshScheduler::_scheduleFor(const AuthTokens& tokens) {
    _timer->stop();
    const QDateTime due = tokens.accessExpiresAt().addSecs(-_leadTime.count());
    const milliseconds delay(std::max<qint64>(0, _clock.now().msecsTo(due)));
    const auto minutes = duration_cast<std::chrono::minutes>(delay);
    const auto rest = duration_cast<seconds>(delay - minutes);
    qCInfo(lcSessionRefreshScheduler).noquote()
        << QStringLiteral("⏲️ next refresh in %1m %2s").arg(minutes.count()).arg(rest.count());
    _arm(delay);
}

void SessionRefreshScheduler::_arm(milliseconds delay) {
    _timer->start(delay);
}

QCoro::Task<void> SessionRefreshScheduler::_tick(quint64 run) {
    QPointer self(this);
    auto refresher = _refresher;
    auto storage = _storage;
    std::optional<AuthTokens> tokens;
    try {
        tokens = co_await refresher->refreshIfNeeded();
    } catch (const std::exception& e) {
        // E.g. the store refused the new pair; the stored one decides below.
        qCWarning(lcSessionRefreshScheduler) << "❌ refresh threw:" << e.what();
    }
    if (!self || !_isCurrent(run))
        co_return;
    if (tokens) {
        _scheduleFor(*tokens);
        co_return;
    }
    const std::optional<AuthTokens> stored = co_await storage->read();
    if (!self || !_isCurrent(run))
        co_return;
    if (!stored) {
        qCInfo(lcSessionRefreshScheduler) << "session ended → stopping";
        stop();
        co_return;
    }
    qCWarning(lcSessionRefreshScheduler).noquote()
        << QStringLiteral("⚠️ refresh failed → retrying in %1s").arg(_retryDelay.count());
    _timer->stop();
    _arm(_retryDelay);
}
