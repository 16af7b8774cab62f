#pragma once

#include "models/server_info.h"

#include <QDateTime>
#include <QJsonObject>

// The record of a connection that reached "connected" and has not been seen to end, kept so a
// tunnel that survives a restart shows the right server and elapsed time.
struct ActiveConnection {
    ServerInfo server;
    QDateTime connectedAt; // local time
    // The tunnel takes all traffic and has no DNS server: known only when the connection was
    // made, so kept for the connection shown again after a restart.
    bool withoutDns = false;

    // {"server": {...}, "connected_at": <milliseconds since the Unix epoch>}, and
    // "without_dns": true when so.
    QJsonObject toJson() const;
    // Throws FormatException "active connection malformed" (or the server's own format error)
    // when the shape or the time is not usable.
    static ActiveConnection fromJson(const QJsonObject& json);

    bool operator==(const ActiveConnection&) const = default;
};
