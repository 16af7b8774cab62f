#pragma once

#include "models/app_version_config.h"

#include <QString>

#include <optional>
#include <variant>

// The configuration has not been evaluated yet.
struct AppGateChecking {
    bool operator==(const AppGateChecking&) const = default;
};

// The application may be used; `update` is present exactly when a newer build exists.
struct AppGateOpen {
    std::optional<AppVersionConfig> update;
    bool promptShown = false;
    bool operator==(const AppGateOpen&) const = default;
};

struct AppGateMaintenance {
    // The configuration's Arabic maintenance text.
    std::optional<QString> message;
    bool retrying = false;
    bool operator==(const AppGateMaintenance&) const = default;
};

// The backend is down.
struct AppGateEmergency {
    bool retrying = false;
    bool operator==(const AppGateEmergency&) const = default;
};

// The running build is below the minimum.
struct AppGateForceUpdate {
    std::optional<QString> storeUrl;
    bool operator==(const AppGateForceUpdate&) const = default;
};

using AppGateState = std::variant<AppGateChecking, AppGateOpen, AppGateMaintenance,
                                  AppGateEmergency, AppGateForceUpdate>;
