#pragma once

#include "bloc/holder_contract.h"

// The profile screen's holder (ProfileCubit) as its readers name it.
namespace ProfileContract {

inline constexpr QLatin1StringView type{"ProfileCubit"};

namespace Kind {
inline constexpr QLatin1StringView loading{"ProfileLoading"};
inline constexpr QLatin1StringView loaded{"ProfileLoaded"};
inline constexpr QLatin1StringView failure{"ProfileFailure"};
} // namespace Kind

namespace Key {
// ProfileLoaded: the account; dates are null when absent.
inline constexpr QLatin1StringView id{"id"};
inline constexpr QLatin1StringView username{"username"};
inline constexpr QLatin1StringView tier{"tier"};
inline constexpr QLatin1StringView isPremium{"isPremium"};
inline constexpr QLatin1StringView premiumUntil{"premiumUntil"};
inline constexpr QLatin1StringView expiresAt{"expiresAt"};
inline constexpr QLatin1StringView preferredProtocol{"preferredProtocol"};
// ProfileFailure: the Arabic text.
inline constexpr QLatin1StringView message{"message"};
} // namespace Key

namespace Command {
inline constexpr char reload[] = "reload";
} // namespace Command

inline const HolderContract& table() {
    static const HolderContract contract{
        type,
        {{Kind::loading, {}},
         {Kind::loaded,
          {Key::id, Key::username, Key::tier, Key::isPremium, Key::premiumUntil, Key::expiresAt,
           Key::preferredProtocol}},
         {Kind::failure, {Key::message}}},
        {Command::reload}};
    return contract;
}

} // namespace ProfileContract
