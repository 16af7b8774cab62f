#include "app/holder_makers.h"

#include "config/injection.h"

HolderProvider::Makers standardHolderMakers() {
    HolderProvider::Makers makers;
    return makers;
}

HolderProvider::SignIn standardSignIn() {
    return [](StateHolder&, StateHolder&) {};
}
