#pragma once

#include "app/holder_provider.h"

// The state holders the views can ask for, each from the service registry, with what each needs
// right after creation.
HolderProvider::Makers standardHolderMakers();
