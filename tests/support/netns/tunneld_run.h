#pragma once

#include "netns/netns_topology.h"
#include "netns/tunneld_process.h"

#include <QString>
#include <QStringList>

#include <memory>

// One test function's zelmora-tunneld in the client namespace: a run folder of its own, the
// network as it was before, and a peer on the topology's server for a fresh key.
class TunneldRun {
public:
    // Empty when the service listens and the server knows the key, else what failed.
    QString begin(const QString& program, const QString& name, const QString& serverAllowedIps);
    // Removes the routes in `extraRoutes`, ends the service (false when it did not end cleanly)
    // and removes the server's peer.
    bool end();
    // What the run left behind: the interface, an engine, the tunnel record, or any other change
    // to the network. Empty when nothing.
    QString leftovers() const;

    QString baseline;
    WireGuardKeyPair keys;
    QString runDir;
    std::unique_ptr<TunneldProcess> tunneld;
    QStringList extraRoutes; // "ip" arguments after "route del"

private:
    int _runs = 0;
};
