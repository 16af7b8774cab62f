#pragma once

#include "bloc/cubit.h"

// Puts a real state holder in a chosen state, published as the holder's own methods publish
// (equal states dropped, the holder's hook run first): how a view test shows a screen in a state
// that would otherwise need a particular backend answer or a running tunnel.
struct HolderStateSeam {
    // Not inlined: GCC 12 takes the holder's state variant, built in a large test function, for
    // "maybe uninitialized" (a known false positive for variants of non-trivial alternatives).
    template <typename Holder, typename State>
    [[gnu::noinline]] static void publish(Holder& holder, const State& state) {
        static_cast<Cubit<typename Holder::StateType>&>(holder).emitState(state);
    }
};
