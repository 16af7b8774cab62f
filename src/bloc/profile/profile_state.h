/*
 * The states of a profile load. A second loaded state directly after an equal one is not
 * published, since Cubit compares them by value.
 */
#pragma once

#include "models/user_profile.h"

#include <QString>

#include <variant>

struct ProfileLoading {
    bool operator==(const ProfileLoading&) const = default;
};

struct ProfileLoaded {
    UserProfile profile;
    bool operator==(const ProfileLoaded&) const = default;
};

struct ProfileFailure {
    // The user-facing text.
    QString message;
    bool operator==(const ProfileFailure&) const = default;
};

using ProfileState = std::variant<ProfileLoading, ProfileLoaded, ProfileFailure>;
