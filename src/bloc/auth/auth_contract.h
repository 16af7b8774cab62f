#pragma once

#include "bloc/holder_contract.h"

// The application-wide authentication holder (AuthBloc) as its readers name it.
namespace AuthContract {

inline constexpr QLatin1StringView type{"AuthBloc"};

namespace Kind {
inline constexpr QLatin1StringView unknown{"AuthUnknown"};
inline constexpr QLatin1StringView unauthenticated{"AuthUnauthenticated"};
inline constexpr QLatin1StringView authenticated{"AuthAuthenticated"};
// Logout in progress; the session's screens stay.
inline constexpr QLatin1StringView loggingOut{"AuthLoggingOut"};
} // namespace Kind

namespace Key {
// AuthUnauthenticated: the text shown once on the welcome screen, or empty.
inline constexpr QLatin1StringView message{"message"};
} // namespace Key

namespace Command {
inline constexpr char requestLogout[] = "requestLogout";
// (login holder): the login form hands over its successful login.
inline constexpr char loggedInWith[] = "loggedInWith";
} // namespace Command

inline const HolderContract& table() {
    static const HolderContract contract{type,
                                         {{Kind::unknown, {}},
                                          {Kind::unauthenticated, {Key::message}},
                                          {Kind::authenticated, {}},
                                          {Kind::loggingOut, {}}},
                                         {Command::requestLogout, Command::loggedInWith}};
    return contract;
}

} // namespace AuthContract
