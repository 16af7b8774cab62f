#pragma once

#include "bloc/holder_contract.h"

// The account form's holder (RegisterCubit) as its readers name it.
namespace RegisterContract {

inline constexpr QLatin1StringView type{"RegisterCubit"};

namespace Kind {
inline constexpr QLatin1StringView initial{"RegisterInitial"};
inline constexpr QLatin1StringView submitting{"RegisterSubmitting"};
inline constexpr QLatin1StringView success{"RegisterSuccess"};
inline constexpr QLatin1StringView failure{"RegisterFailure"};
} // namespace Kind

namespace Key {
// RegisterFailure: the general text for a dialog ("" when only fields are at fault).
inline constexpr QLatin1StringView message{"message"};
inline constexpr QLatin1StringView hasMessage{"hasMessage"};
// RegisterFailure: {field name: text} with the field names below.
inline constexpr QLatin1StringView fieldErrors{"fieldErrors"};
} // namespace Key

// The form's fields as the backend names them.
namespace Field {
inline constexpr QLatin1StringView username{"username"};
inline constexpr QLatin1StringView password{"password"};
inline constexpr QLatin1StringView firstName{"first_name"};
inline constexpr QLatin1StringView lastName{"last_name"};
inline constexpr QLatin1StringView phoneNumber{"phone_number"};
} // namespace Field

namespace Command {
// (RegistrationData): ignored while one runs.
inline constexpr char submit[] = "submit";
} // namespace Command

inline const HolderContract& table() {
    static const HolderContract contract{
        type,
        {{Kind::initial, {}},
         {Kind::submitting, {}},
         {Kind::success, {}},
         {Kind::failure, {Key::message, Key::hasMessage, Key::fieldErrors}}},
        {Command::submit}};
    return contract;
}

} // namespace RegisterContract
