#pragma once

#include "bloc/holder_contract.h"

// The version gate's holder (AppGateCubit) as its readers name it.
namespace AppGateContract {

inline constexpr QLatin1StringView type{"AppGateCubit"};

namespace Kind {
inline constexpr QLatin1StringView checking{"AppGateChecking"};
inline constexpr QLatin1StringView open{"AppGateOpen"};
inline constexpr QLatin1StringView maintenance{"AppGateMaintenance"};
inline constexpr QLatin1StringView emergency{"AppGateEmergency"};
inline constexpr QLatin1StringView forceUpdate{"AppGateForceUpdate"};
} // namespace Kind

namespace Key {
// AppGateOpen: a newer build is offered, and whether the offer was shown; with an offer also
// latestVersionName, storeUrl and updateMessage (the offer in words).
inline constexpr QLatin1StringView hasUpdate{"hasUpdate"};
inline constexpr QLatin1StringView promptShown{"promptShown"};
inline constexpr QLatin1StringView latestVersionName{"latestVersionName"};
inline constexpr QLatin1StringView updateMessage{"updateMessage"};
// AppGateOpen with an offer, AppGateForceUpdate: where to get the build ("" when unknown).
inline constexpr QLatin1StringView storeUrl{"storeUrl"};
inline constexpr QLatin1StringView hasStoreUrl{"hasStoreUrl"};
// AppGateMaintenance: the configuration's text ("" when none).
inline constexpr QLatin1StringView message{"message"};
inline constexpr QLatin1StringView hasMessage{"hasMessage"};
// AppGateMaintenance, AppGateEmergency: a retry is running.
inline constexpr QLatin1StringView retrying{"retrying"};
} // namespace Key

namespace Command {
inline constexpr char updatePromptShown[] = "updatePromptShown";
inline constexpr char requestRetry[] = "requestRetry";
} // namespace Command

inline const HolderContract& table() {
    static const HolderContract contract{
        type,
        {{Kind::checking, {}},
         {Kind::open,
          {Key::hasUpdate, Key::promptShown, Key::latestVersionName, Key::storeUrl,
           Key::updateMessage}},
         {Kind::maintenance, {Key::hasMessage, Key::message, Key::retrying}},
         {Kind::emergency, {Key::retrying}},
         {Kind::forceUpdate, {Key::hasStoreUrl, Key::storeUrl}}},
        {Command::updatePromptShown, Command::requestRetry}};
    return contract;
}

} // namespace AppGateContract
