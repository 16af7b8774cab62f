#pragma once

#include "bloc/servers/servers_state.h"
#include "bloc/vpn/vpn_state.h"

#include <chrono>

#include <QVariantList>
#include <QVariantMap>

// States of the catalogue and connection holders, for putting the home and server list screens
// in a given state.
namespace ScreenStates {

struct Server {
    QString code;
    QString name;
    QString location;
    QString flag;
    bool isFree = true;
    QString description;
};

// A loaded catalogue: `selected` is a code (empty for none); paid servers are locked unless
// `premium`.
ServersLoaded serversLoaded(const QList<Server>& servers, const QString& selected, bool premium);

// A sample catalogue over three locations, two free servers and three paid ones.
QList<Server> sampleCatalogue();

inline constexpr qint64 kib = 1024;
inline constexpr qint64 mib = 1024 * 1024;

// Connected (to no server in particular) this long, with these byte counts.
VpnConnected vpnConnected(std::chrono::seconds duration, qint64 download, qint64 upload);

// Connecting (to no server in particular) at `stage`.
VpnConnecting vpnConnecting(VpnStage stage);

} // namespace ScreenStates
