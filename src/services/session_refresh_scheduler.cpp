/*
 * Runs a loop around one timer: start() reads the stored pair and arms the timer, the timer starts
 * a tick, and the tick asks the refresher for a pair and arms the timer again. A tick without a
 * pair looks in storage to choose between a retry and stopping. Returning to the foreground enters
 * the same loop early. Coroutines are started without being awaited, so after each wait they check
 * that the scheduler still exists and that their run is still current.
 */
#include "services/session_refresh_scheduler.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSessionRefreshScheduler, "SessionRefreshScheduler")

using namespace std::chrono;

SessionRefreshScheduler::SessionRefreshScheduler(std::shared_ptr<TokenRefresher> refresher,
                                                 std::shared_ptr<TokenStorage> storage,
                                                 Clock& clock, AppLifecycle& lifecycle,
                                                 seconds retryDelay)
    : _refresher(std::move(refresher)), _storage(std::move(storage)), _clock(clock),
      _lifecycle(lifecycle), _retryDelay(retryDelay), _timer(_clock.createTimer()) {
    // _run is read when the timer fires, so the tick belongs to the run active at that moment.
    connect(_timer.get(), &Timer::timeout, this, [this] { _tick(_run); });
}

SessionRefreshScheduler::~SessionRefreshScheduler() {
    disconnect(_lifecycleConnection);
}

void SessionRefreshScheduler::start() {
    if (_running)
        return;
    _running = true;
    // A coroutine still waiting from before a stop() would see _running true again; the new number
    // is what makes it give up.
    ++_run;
    _lifecycleConnection = connect(&_lifecycle, &AppLifecycle::stateChanged, this,
                                   &SessionRefreshScheduler::didChangeAppLifecycleState);
    qCInfo(lcSessionRefreshScheduler) << "▶️ started";
    _scheduleFromStorage(_run);
}

void SessionRefreshScheduler::stop() {
    if (!_running)
        return;
    // _renewed and _renewedAt are kept, so minimumGap also holds across a quick stop() and
    // start().
    _running = false;
    _timer->stop();
    disconnect(_lifecycleConnection);
    qCInfo(lcSessionRefreshScheduler) << "⏹️ stopped";
}

void SessionRefreshScheduler::didChangeAppLifecycleState(AppLifecycle::State state) {
    if (state != AppLifecycle::State::Resumed || !_running)
        return;
    qCInfo(lcSessionRefreshScheduler) << "📱 app resumed → checking tokens";
    // Stopped first, so the timer cannot start a second tick while the one begun here waits.
    _timer->stop();
    // A pair refreshed moments ago is not refreshed again; its timer is armed anew instead.
    if (_tooSoonAfterRefresh())
        _scheduleFromStorage(_run);
    else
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

bool SessionRefreshScheduler::_tooSoonAfterRefresh() const {
    // An invalid _renewedAt means no renewal yet. After one at 12:00:00, 12:00:09 is too soon and
    // 12:00:10 is not.
    return _renewedAt.isValid() && _clock.now() < _renewedAt.addSecs(minimumGap.count());
}

milliseconds SessionRefreshScheduler::_delayFor(const AuthTokens& tokens) const {
    const QDateTime now = _clock.now();
    const qint64 remaining = now.msecsTo(tokens.accessExpiresAt());
    const qint64 lead = duration_cast<milliseconds>(TokenRefresher::refreshLead).count();
    qint64 delay = 0;
    // With the lead of 120 s, a pair with 900 s left waits 780 s. A just renewed pair with 60 s
    // left waits 30 s; one with 12 s left would wait 6 s, which the gap below raises to 10 s.
    if (remaining > lead)
        delay = remaining - lead;
    else if (tokens == _renewed)
        delay = remaining / 2; // born inside the lead: refreshing at once would never end
    // else: a pair that has come within the lead (not one a refresh has just brought) is
    // refreshed at once.
    if (_renewedAt.isValid())
        delay = std::max(delay, now.msecsTo(_renewedAt.addSecs(minimumGap.count())));
    // The delay is still negative for a renewed pair that has already expired once the gap has
    // passed; it then becomes zero.
    return milliseconds(std::max<qint64>(0, delay));
}

void SessionRefreshScheduler::_scheduleFor(const AuthTokens& tokens) {
    _timer->stop();
    _scheduled = tokens;
    const milliseconds delay = _delayFor(tokens);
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
        // The refresher may hand back the pair already scheduled when no refresh was due, and that
        // must not count as a renewal. Both fields are set before _scheduleFor, because _delayFor
        // reads them.
        if (tokens != _scheduled) {
            _renewed = tokens;
            _renewedAt = _clock.now();
        }
        _scheduleFor(*tokens);
        co_return;
    }
    // No pair can mean an ended session or a refresh that failed while the session was kept; only
    // storage tells them apart.
    const std::optional<AuthTokens> stored = co_await storage->read();
    if (!self || !_isCurrent(run))
        co_return;
    if (!stored) {
        qCInfo(lcSessionRefreshScheduler) << "session ended → stopping";
        // stop() also drops the lifecycle connection, so a later sign-in needs a new start().
        stop();
        co_return;
    }
    qCWarning(lcSessionRefreshScheduler).noquote()
        << QStringLiteral("⚠️ refresh failed → retrying in %1s").arg(_retryDelay.count());
    // A tick started by a resume may have armed the timer during the waits. _scheduled stays as it
    // was, so a new pair brought by the retry still counts as renewed.
    _timer->stop();
    _arm(_retryDelay);
}
