#pragma once

#include "bloc/servers/servers_state.h"

#include <QVariantList>
#include <QVariantMap>

// States of the catalogue holder, and projections of the connection holder shaped as it
// publishes them, for putting the home and server list screens in a given state.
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

// A VpnConnected projection with formatted counters.
QVariantMap vpnConnected(const QString& duration, const QString& download, const QString& upload);

} // namespace ScreenStates
