#pragma once

#include "app/holder_provider.h"

#include <QTimer>

#include <memory>

// A state holder that belongs to one screen: made for the screen's presenter from the holder
// table, closed when the presenter, and with it the screen, goes away.
template <typename Holder> class ScreenHolder {
public:
    ScreenHolder() {
        if (HolderProvider* holders = HolderProvider::installed())
            _holder = holders->template make<Holder>();
    }
    ScreenHolder(const ScreenHolder&) = delete;
    ScreenHolder& operator=(const ScreenHolder&) = delete;
    ~ScreenHolder() {
        if (!_holder)
            return;
        _holder->close();
        // The screen may go away while the holder is still delivering a state change (a success
        // that leads the navigator away); the object itself is deleted once that has unwound.
        QTimer::singleShot(0, [last = std::move(_holder)] {});
    }

    Holder* get() const { return _holder.get(); }

private:
    std::shared_ptr<Holder> _holder;
};
