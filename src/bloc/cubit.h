#pragma once

#include "bloc/state_holder.h"

#include <utility>

// A state holder that changes state in its own methods.
// A state equal to the current one is not published again, except the very first publication;
// onChange runs before each publication; nothing is published after close().
template <typename State> class Cubit : public StateHolder {
public:
    using StateType = State;

    explicit Cubit(State initial, QObject* parent = nullptr)
        : StateHolder(parent), _state(std::move(initial)) {}

    const State& state() const { return _state; }

protected:
    void emitState(State next) {
        if (isClosed())
            return;
        if (_published && next == _state)
            return;
        onChange(_state, next);
        _state = std::move(next);
        _published = true;
        emit stateChanged();
    }

    // Runs before each publication with the current and the next state.
    virtual void onChange(const State& /*current*/, const State& /*next*/) {}

private:
    // View tests put a real holder in a chosen state through it (tests/ui/support).
    friend struct HolderStateSeam;

    State _state;
    bool _published = false;
};
