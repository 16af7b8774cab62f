#pragma once

#include <QObject>

#include <QCoro/QCoroTask>

#include <coroutine>
#include <deque>
#include <functional>
#include <memory>

// A first-come, first-served lock for coroutines on one thread's event loop:
//
//     auto guard = co_await mutex.lock();
//     ... // one coroutine at a time
//     // released when `guard` goes away, also when an exception leaves the scope
//
// On release the lock passes straight to the longest waiter, which resumes from the event loop
// (never inside the releasing coroutine), so nobody can overtake it. Needs a running event loop.
// The queue lives as long as a guard or a waiter does, so destroying the mutex while it is held
// still lets every waiter through in turn.
//
// lockUnless(sender, signal) waits the same way but leaves the queue at once when the signal
// fires first: the waiter then resumes with a guard that does not own the lock.
class AsyncMutex {
    struct Waiter {
        std::coroutine_handle<> handle;
        bool granted = false;
    };
    struct State {
        bool locked = false;
        std::deque<std::shared_ptr<Waiter>> waiters;
    };
    // Connects `leave` to the signal that makes a waiter give up; returns the connection.
    using LeaveHook = std::function<QMetaObject::Connection(std::function<void()> leave)>;

public:
    class Guard {
    public:
        Guard() = default;
        Guard(Guard&& other) noexcept : _state(std::move(other._state)) {}
        Guard& operator=(Guard&& other) noexcept;
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() { unlock(); }

        // Releases early; later calls do nothing.
        void unlock();
        bool ownsLock() const { return _state != nullptr; }

    private:
        friend class AsyncMutex;
        explicit Guard(std::shared_ptr<State> state) : _state(std::move(state)) {}
        std::shared_ptr<State> _state;
    };

    class LockAwaiter {
    public:
        bool await_ready() noexcept;
        void await_suspend(std::coroutine_handle<> handle);
        Guard await_resume();

    private:
        friend class AsyncMutex;
        explicit LockAwaiter(std::shared_ptr<State> state, LeaveHook leaveHook = {})
            : _state(std::move(state)), _leaveHook(std::move(leaveHook)) {}
        std::shared_ptr<State> _state;
        LeaveHook _leaveHook;
        std::shared_ptr<Waiter> _waiter;
        QMetaObject::Connection _leave;
    };

    AsyncMutex() = default;
    AsyncMutex(const AsyncMutex&) = delete;
    AsyncMutex& operator=(const AsyncMutex&) = delete;

    [[nodiscard]] LockAwaiter lock() { return LockAwaiter(_state); }
    template <typename Sender, typename Signal>
    [[nodiscard]] LockAwaiter lockUnless(Sender* sender, Signal signal) {
        return LockAwaiter(_state, [sender, signal](std::function<void()> leave) {
            return QObject::connect(sender, signal, sender, std::move(leave),
                                    Qt::SingleShotConnection);
        });
    }
    bool isLocked() const { return _state->locked; }
    std::size_t waiting() const { return _state->waiters.size(); }

private:
    std::shared_ptr<State> _state = std::make_shared<State>();
};
