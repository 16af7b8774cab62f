/*
 * The states of a login form as one variant, compared by value so that Cubit can drop a repeated
 * state.
 */
#pragma once

#include "models/auth_tokens.h"

#include <QString>

#include <variant>

struct LoginInitial {
    bool operator==(const LoginInitial&) const = default;
};
// While this is the current state, a further submit returns at once.
struct LoginSubmitting {
    bool operator==(const LoginSubmitting&) const = default;
};
struct LoginSuccess {
    AuthTokens tokens;
    bool operator==(const LoginSuccess&) const = default;
};
// `message` is the Arabic sentence to show.
struct LoginFailure {
    QString message;
    bool operator==(const LoginFailure&) const = default;
};

using LoginState = std::variant<LoginInitial, LoginSubmitting, LoginSuccess, LoginFailure>;
