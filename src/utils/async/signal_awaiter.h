#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <coroutine>

// Awaits one emission of a signal without arguments. Unlike qCoro(obj, &signal) it connects
// with Qt::SingleShotConnection, so a signal that fires twice before the coroutine resumes
// cannot resume it twice. If the sender is destroyed first, the coroutine resumes too.
template <typename Sender, typename Signal> class SignalOnce {
public:
    SignalOnce(Sender* sender, Signal signal) : _sender(sender), _signal(signal) {}

    bool await_ready() const noexcept { return _sender.isNull(); }
    void await_suspend(std::coroutine_handle<> handle) {
        auto resumed = std::make_shared<bool>(false);
        auto resumeOnce = [handle, resumed] {
            if (*resumed)
                return;
            *resumed = true;
            handle.resume();
        };
        _fired = QObject::connect(_sender, _signal, _sender, resumeOnce, Qt::SingleShotConnection);
        _destroyed = QObject::connect(_sender, &QObject::destroyed, resumeOnce);
    }
    void await_resume() {
        QObject::disconnect(_fired);
        QObject::disconnect(_destroyed);
    }

private:
    QPointer<Sender> _sender;
    Signal _signal;
    QMetaObject::Connection _fired;
    QMetaObject::Connection _destroyed;
};

template <typename Sender, typename Signal>
SignalOnce<Sender, Signal> signalOnce(Sender* sender, Signal signal) {
    return SignalOnce<Sender, Signal>(sender, signal);
}
