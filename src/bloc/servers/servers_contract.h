#pragma once

#include "bloc/holder_contract.h"

// The catalogue's holder (ServersCubit) as its readers name it.
namespace ServersContract {

inline constexpr QLatin1StringView type{"ServersCubit"};

namespace Kind {
inline constexpr QLatin1StringView initial{"ServersInitial"};
inline constexpr QLatin1StringView loading{"ServersLoading"};
inline constexpr QLatin1StringView loaded{"ServersLoaded"};
inline constexpr QLatin1StringView failure{"ServersFailure"};
} // namespace Kind

namespace Key {
// ServersLoaded: the servers (entries keyed as ServerKey) in the backend's order, whether one
// is selected and that entry (empty when none), and the account's premium flag.
inline constexpr QLatin1StringView servers{"servers"};
inline constexpr QLatin1StringView hasSelection{"hasSelection"};
inline constexpr QLatin1StringView selected{"selected"};
inline constexpr QLatin1StringView isPremium{"isPremium"};
// ServersFailure: the Arabic text.
inline constexpr QLatin1StringView message{"message"};
} // namespace Key

// One entry of "servers" (and "selected").
namespace ServerKey {
inline constexpr QLatin1StringView code{"code"};
inline constexpr QLatin1StringView name{"name"};
inline constexpr QLatin1StringView location{"location"};
inline constexpr QLatin1StringView countryCode{"countryCode"};
inline constexpr QLatin1StringView flag{"flag"};
inline constexpr QLatin1StringView description{"description"};
inline constexpr QLatin1StringView isFree{"isFree"};
// Paid while the account is not premium: it cannot be chosen.
inline constexpr QLatin1StringView isLocked{"isLocked"};
inline constexpr QLatin1StringView isSelected{"isSelected"};
// The server in its JSON form, as the connection holder's connect command takes it.
inline constexpr QLatin1StringView json{"json"};

inline const QList<QLatin1StringView>& all() {
    static const QList<QLatin1StringView> keys{code,        name,   location, countryCode, flag,
                                               description, isFree, isLocked, isSelected,  json};
    return keys;
}
} // namespace ServerKey

namespace Command {
inline constexpr char reload[] = "reload";
// (code): selects an unlocked server and remembers it.
inline constexpr char selectCode[] = "selectCode";
} // namespace Command

inline const HolderContract& table() {
    static const HolderContract contract{
        type,
        {{Kind::initial, {}},
         {Kind::loading, {}},
         {Kind::loaded, {Key::servers, Key::hasSelection, Key::selected, Key::isPremium}},
         {Kind::failure, {Key::message}}},
        {Command::reload, Command::selectCode}};
    return contract;
}

} // namespace ServersContract
