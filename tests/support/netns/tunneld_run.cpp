/*
 * Frames one test run of the service: begin() records the network state, starts the service and
 * registers a fresh peer at the server, end() undoes this, and leftovers(), called after end(),
 * names what remained.
 */
#include "netns/tunneld_run.h"

#include "netns/network_snapshot.h"
#include "netns/tunnel_processes.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

// Returns an empty string on success, otherwise the reason for the failure.
QString TunneldRun::begin(const QString& program, const QString& name,
                          const QString& serverAllowedIps) {
    runDir = QDir::tempPath() + QStringLiteral("/%1-%2").arg(name).arg(++_runs);
    if (!QDir().mkpath(runDir))
        return "cannot make " + runDir;
    ::chmod(QFile::encodeName(runDir).constData(), 0755);
    // Has to precede the start, or the service's own changes would count as the normal state.
    baseline = networkSnapshot();
    tunneld = std::make_unique<TunneldProcess>(program, runDir + "/tunnel.sock", runDir + "/state");
    if (!tunneld->start())
        return "zelmora-tunneld did not start";
    keys = WireGuardKeyPair::generate();
    if (!NetnsTopology::addServerPeer(keys.publicKey, serverAllowedIps))
        return "the server peer could not be added";
    return {};
}

bool TunneldRun::end() {
    for (const QString& route : std::as_const(extraRoutes))
        runTool("ip", QStringList{"route", "del"} + route.split(' '));
    extraRoutes.clear();
    // A run whose service was never created counts as clean.
    const bool clean = !tunneld || tunneld->terminate();
    tunneld.reset();
    NetnsTopology::removeServerPeer(keys.publicKey);
    return clean;
}

QString TunneldRun::leftovers() const {
    if (tunnelInterfaceExists())
        return "the tunnel interface is still there";
    if (!localEngines().isEmpty())
        return "a wireguard-go engine is still running";
    if (QFile::exists(runDir + "/state/tunnel.json"))
        return "the tunnel record is still there";
    const QString now = networkSnapshot();
    return now == baseline ? QString() : snapshotDifference(baseline, now);
}
