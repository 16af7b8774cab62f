#include "utils/async_mutex.h"

#include <QCoreApplication>
#include <QMetaObject>

bool AsyncMutex::LockAwaiter::await_ready() noexcept {
    if (_state->locked)
        return false;
    _state->locked = true;
    return true;
}

AsyncMutex::Guard& AsyncMutex::Guard::operator=(Guard&& other) noexcept {
    if (this != &other) {
        unlock();
        _state = std::move(other._state);
    }
    return *this;
}

void AsyncMutex::Guard::unlock() {
    const std::shared_ptr<State> state = std::move(_state);
    if (!state)
        return;
    if (state->waiters.empty()) {
        state->locked = false;
        return;
    }
    // Ownership passes to the first waiter now; it runs once the current code has returned to
    // the event loop.
    const std::coroutine_handle<> next = state->waiters.front();
    state->waiters.pop_front();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(), [next] { next.resume(); }, Qt::QueuedConnection);
}
