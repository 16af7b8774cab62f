#pragma once

#include "models/auth_tokens.h"

#include <variant>

struct AuthStarted {
    bool operator==(const AuthStarted&) const = default;
};
// Added after a successful login; the pair is already stored.
struct AuthLoggedIn {
    AuthTokens tokens;
    bool operator==(const AuthLoggedIn&) const = default;
};
struct AuthLogoutRequested {
    bool operator==(const AuthLogoutRequested&) const = default;
};
// Added by the bloc itself for each session-expired notification.
struct AuthSessionExpired {
    bool operator==(const AuthSessionExpired&) const = default;
};

using AuthEvent = std::variant<AuthStarted, AuthLoggedIn, AuthLogoutRequested, AuthSessionExpired>;
