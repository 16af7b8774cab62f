/*
 * A coroutine lock with a first-in, first-out queue. A free lock is taken without suspending;
 * otherwise the waiter is queued until unlock() grants it the lock or the leave hook withdraws it.
 * Both resume it through the event loop.
 */
#include "utils/async/async_mutex.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <algorithm>

bool AsyncMutex::LockAwaiter::await_ready() noexcept {
    if (_state->locked)
        return false;
    _state->locked = true;
    return true;
}

void AsyncMutex::LockAwaiter::await_suspend(std::coroutine_handle<> handle) {
    _waiter = std::make_shared<Waiter>(Waiter{handle});
    _state->waiters.push_back(_waiter);
    if (!_leaveHook)
        return;
    // Captures the shared state and waiter rather than the awaiter. A withdrawn waiter resumes
    // with granted still false.
    _leave = _leaveHook([state = _state, waiter = _waiter] {
        const auto it = std::find(state->waiters.begin(), state->waiters.end(), waiter);
        if (it == state->waiters.end())
            return; // already handed the lock; it resumes owning it
        state->waiters.erase(it);
        QMetaObject::invokeMethod(
            QCoreApplication::instance(), [handle = waiter->handle] { handle.resume(); },
            Qt::QueuedConnection);
    });
}

// No waiter means the lock was taken at once. A waiter that was not granted gets an empty Guard,
// so callers with a leave hook must check for it.
AsyncMutex::Guard AsyncMutex::LockAwaiter::await_resume() {
    QObject::disconnect(_leave);
    if (_waiter && !_waiter->granted)
        return Guard();
    return Guard(_state);
}

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        unlock();
        _state = std::move(other._state);
    }
    return *this;
}

void AsyncMutex::Guard::unlock() {
    // Emptying _state first makes a second unlock() do nothing.
    const std::shared_ptr<State> state = std::move(_state);
    if (!state)
        return;
    if (state->waiters.empty()) {
        state->locked = false;
        return;
    }
    // Ownership passes to the first waiter now; it runs once the current code has returned to
    // the event loop.
    const std::shared_ptr<Waiter> next = state->waiters.front();
    state->waiters.pop_front();
    // locked stays true during the handover, so a newcomer cannot take the lock before this waiter
    // resumes.
    next->granted = true;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [handle = next->handle] { handle.resume(); },
        Qt::QueuedConnection);
}
