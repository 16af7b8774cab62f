#pragma once

#include <QString>

#include <optional>
#include <variant>

// Not yet known whether a session exists (start-up).
struct AuthUnknown {
    bool operator==(const AuthUnknown&) const = default;
};
// No session; `message` is shown once on the welcome screen when present.
struct AuthUnauthenticated {
    std::optional<QString> message;
    bool operator==(const AuthUnauthenticated&) const = default;
};
struct AuthAuthenticated {
    bool operator==(const AuthAuthenticated&) const = default;
};
// Logout in progress; the home screen stays visible.
struct AuthLoggingOut {
    bool operator==(const AuthLoggingOut&) const = default;
};

using AuthState = std::variant<AuthUnknown, AuthUnauthenticated, AuthAuthenticated, AuthLoggingOut>;
