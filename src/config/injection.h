#pragma once

#include "config/service_locator.h"

// The process-wide service registry.
extern ServiceLocator sl;

// Empties the registry and registers every service and state holder. Constructs nothing.
void setupInjection();
