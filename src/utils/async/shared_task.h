#pragma once

#include "utils/async/signal_awaiter.h"

#include <QObject>

#include <QCoro/QCoroTask>

#include <exception>
#include <memory>
#include <optional>

// Fires completed() once when a SharedTask's work has finished.
class Completion : public QObject {
    Q_OBJECT
public:
    bool isComplete() const { return _complete; }
    void complete();

signals:
    void completed();

private:
    bool _complete = false;
};

// Runs one task and lets any number of callers wait for its result (or its exception).
// Waiters resume in the order they started waiting.
template <typename T> class SharedTask {
public:
    explicit SharedTask(QCoro::Task<T> task) : _state(std::make_shared<State>()) {
        drive(std::move(task), _state);
    }

    bool isDone() const { return _state->completion.isComplete(); }
    // Emits completed() before any waiter resumes.
    const Completion* completion() const { return &_state->completion; }

    QCoro::Task<T> result() const {
        auto state = _state;
        if (!state->completion.isComplete())
            co_await signalOnce(&state->completion, &Completion::completed);
        if (state->error)
            std::rethrow_exception(state->error);
        // A copy on purpose: QCoro 0.8's co_return of a non-const lvalue moves from it, which
        // would empty the result for the next waiter.
        co_return T(*state->value);
    }

private:
    struct State {
        Completion completion;
        std::optional<T> value;
        std::exception_ptr error;
    };

    static QCoro::Task<void> drive(QCoro::Task<T> task, std::shared_ptr<State> state) {
        try {
            state->value.emplace(co_await task);
        } catch (...) {
            state->error = std::current_exception();
        }
        state->completion.complete();
    }

    std::shared_ptr<State> _state;
};
