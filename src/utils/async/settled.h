#pragma once

#include <QCoro/QCoroTask>

#include <exception>
#include <optional>
#include <utility>

// The outcome of one of several operations that run side by side and are all waited for:
// its value or its failure, and its place in the order in which they finished.
template <typename T> struct Settled {
    std::optional<T> value;
    std::exception_ptr error;
    int finishedAs = -1;
};

// Waits for an already running task and records its outcome in `into`; `finishedCount` numbers
// the operations in the order they finish, so the earliest failure can be picked afterwards.
// `into` and `finishedCount` must outlive the returned task.
template <typename T>
QCoro::Task<void> settle(QCoro::Task<T> task, Settled<T>& into, int& finishedCount) {
    try {
        into.value = co_await std::move(task);
    } catch (...) {
        into.error = std::current_exception();
    }
    into.finishedAs = finishedCount++;
}
