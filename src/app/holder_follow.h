#pragma once

#include "bloc/state_holder.h"

#include <QObject>
#include <QPointer>

// Points `current` at `next` and calls `onChange` on `receiver` whenever the new holder publishes,
// dropping every connection from the holder it replaces. A `next` that is not a state holder is
// kept but not followed. Returns false when `next` is already the current one.
template <typename Receiver>
bool followHolder(QPointer<QObject>& current, QObject* next, Receiver* receiver,
                  void (Receiver::*onChange)()) {
    if (next == current)
        return false;
    if (current)
        QObject::disconnect(current, nullptr, receiver, nullptr);
    current = next;
    if (auto* holder = qobject_cast<StateHolder*>(next))
        QObject::connect(holder, &StateHolder::stateChanged, receiver, onChange);
    return true;
}
