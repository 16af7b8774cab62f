/*
 * Runs wireguard-go as a child process and configures its interface with wg and ip, each step only
 * if the one before succeeded. A failed up() leaves its partial state to down(), which the
 * destructor also calls.
 */
#include "hand_tunnel.h"

#include "netns/netns_topology.h"

#include <QFileInfo>

HandTunnel::~HandTunnel() {
    down();
}

bool HandTunnel::up(const QByteArray& setconfText, const QString& address, const QString& route) {
    const QString name = interfaceName;
    engine.setProcessChannelMode(QProcess::ForwardedChannels);
    engine.start("wireguard-go", {"-f", name});
    if (!engine.waitForStarted())
        return false;
    // waitForFinished(1) is both the 1 ms pause between checks and the way out if the engine exits
    // before creating its socket.
    while (!QFileInfo::exists("/run/wireguard/" + name + ".sock"))
        if (engine.waitForFinished(1))
            return false;
    return runTool("wg", {"setconf", name, "/dev/stdin"}, setconfText).ok() &&
           runTool("ip", {"address", "add", address, "dev", name}).ok() &&
           runTool("ip", {"link", "set", "mtu", "1420", "up", "dev", name}).ok() &&
           runTool("ip", {"route", "add", route, "dev", name}).ok();
}

void HandTunnel::down() {
    if (engine.state() == QProcess::NotRunning)
        return;
    // Deleting the interface makes the engine exit by itself; kill() is the fallback after 3 s.
    runTool("ip", {"link", "del", "dev", interfaceName});
    if (!engine.waitForFinished(3000)) {
        engine.kill();
        engine.waitForFinished();
    }
}
