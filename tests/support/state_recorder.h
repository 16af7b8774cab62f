#pragma once

#include "bloc/state_holder.h"

#include <QObject>

#include <memory>
#include <type_traits>
#include <vector>

// Every state a holder publishes from now on, in order. The list outlives the holder; the
// recording ends with it.
template <typename Holder> auto record(Holder& holder) {
    auto seen = std::make_shared<std::vector<std::decay_t<decltype(holder.state())>>>();
    QObject::connect(&holder, &StateHolder::stateChanged,
                     [&holder, seen] { seen->push_back(holder.state()); });
    return seen;
}
