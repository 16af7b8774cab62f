/*
 * Defines the catalogue's states as plain values compared field by field, with ServersLoaded also
 * holding the rule for which servers are locked.
 */
#pragma once

#include "models/server_info.h"

#include <QList>
#include <QString>

#include <optional>
#include <variant>

struct ServersInitial {
    bool operator==(const ServersInitial&) const = default;
};

struct ServersLoading {
    bool operator==(const ServersLoading&) const = default;
};

struct ServersLoaded {
    // In the backend's order.
    QList<ServerInfo> servers;
    // Empty for an empty catalogue. It may hold a locked server when nothing in the catalogue is
    // unlocked.
    std::optional<ServerInfo> selected;
    bool isPremium = false;

    // Paid servers are locked unless the account is premium.
    bool isLocked(const ServerInfo& server) const { return !server.isFree && !isPremium; }
    // Passing nullopt clears the selection; it does not mean "keep the old one".
    ServersLoaded copyWith(std::optional<ServerInfo> newSelected) const {
        return ServersLoaded{servers, std::move(newSelected), isPremium};
    }
    bool operator==(const ServersLoaded&) const = default;
};

struct ServersFailure {
    // The user-facing text.
    QString message;
    bool operator==(const ServersFailure&) const = default;
};

using ServersState = std::variant<ServersInitial, ServersLoading, ServersLoaded, ServersFailure>;
