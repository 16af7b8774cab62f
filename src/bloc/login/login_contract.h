#pragma once

#include "bloc/holder_contract.h"

// The login form's holder (LoginCubit) as its readers name it.
namespace LoginContract {

inline constexpr QLatin1StringView type{"LoginCubit"};

namespace Kind {
inline constexpr QLatin1StringView initial{"LoginInitial"};
inline constexpr QLatin1StringView submitting{"LoginSubmitting"};
// Carries no token: the pair goes to the authentication holder in C++ (AuthContract's
// loggedInWith).
inline constexpr QLatin1StringView success{"LoginSuccess"};
inline constexpr QLatin1StringView failure{"LoginFailure"};
} // namespace Kind

namespace Key {
// LoginFailure: the Arabic sentence to show.
inline constexpr QLatin1StringView message{"message"};
} // namespace Key

namespace Command {
// (username, password): starts a login; ignored while one runs.
inline constexpr char submitForm[] = "submitForm";
} // namespace Command

inline const HolderContract& table() {
    static const HolderContract contract{type,
                                         {{Kind::initial, {}},
                                          {Kind::submitting, {}},
                                          {Kind::success, {}},
                                          {Kind::failure, {Key::message}}},
                                         {Command::submitForm}};
    return contract;
}

} // namespace LoginContract
