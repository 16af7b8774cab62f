#pragma once

#include "bloc/holder_contract.h"

// The registration introduction's holder (RegisterLinkCubit) as its readers name it.
namespace RegisterLinkContract {

inline constexpr QLatin1StringView type{"RegisterLinkCubit"};

namespace Kind {
inline constexpr QLatin1StringView initial{"RegisterLinkInitial"};
inline constexpr QLatin1StringView loading{"RegisterLinkLoading"};
inline constexpr QLatin1StringView ready{"RegisterLinkReady"};
inline constexpr QLatin1StringView failure{"RegisterLinkFailure"};
} // namespace Kind

namespace Key {
// RegisterLinkReady: the bot link, beginning with "http".
inline constexpr QLatin1StringView link{"link"};
// RegisterLinkFailure: the Arabic text.
inline constexpr QLatin1StringView message{"message"};
} // namespace Key

namespace Command {
inline constexpr char requestLink[] = "requestLink";
// Back to the initial kind once a result has been handled.
inline constexpr char reset[] = "reset";
} // namespace Command

inline const HolderContract& table() {
    static const HolderContract contract{type,
                                         {{Kind::initial, {}},
                                          {Kind::loading, {}},
                                          {Kind::ready, {Key::link}},
                                          {Kind::failure, {Key::message}}},
                                         {Command::requestLink, Command::reset}};
    return contract;
}

} // namespace RegisterLinkContract
