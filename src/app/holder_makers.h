#pragma once

#include "app/holder_provider.h"

// The state holders the views can ask for, each from the service registry, with what each needs
// right after creation; and the hand-over of a login's session to the authentication state.
HolderProvider::Makers standardHolderMakers();
HolderProvider::SignIn standardSignIn();
