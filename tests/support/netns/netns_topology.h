#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// A command's outcome, for tests that drive system tools.
struct ToolResult {
    int exitCode = -1;
    QByteArray output;
    QByteArray error;
    bool ok() const { return exitCode == 0; }
};

// Runs a program with arguments (never a shell), input on its standard input.
ToolResult runTool(const QString& program, const QStringList& arguments,
                   const QByteArray& input = {}, int timeoutMs = 30000);

struct WireGuardKeyPair {
    QString privateKey;
    QString publicKey;
    // A fresh pair from `wg genkey`; the private key only ever travels through pipes.
    static WireGuardKeyPair generate();
};

// The two-namespace topology that tests/support/netns/with_topology builds, seen from the test
// process, which runs inside its client namespace.
namespace NetnsTopology {

// False when the test was not started through with_topology.
bool available();
QString clientNamespace();
QString serverNamespace();
QString serverInterface();
QString serverPublicKey();
QString serverEndpoint();    // the server's public address and port, outside the veth subnet
QString serverVethAddress(); // the server's address on the veth
QString hostBehind();        // an address that only the server has

ToolResult runInServer(const QStringList& arguments, const QByteArray& input = {});
bool addServerPeer(const QString& publicKey, const QString& allowedIps);
bool removeServerPeer(const QString& publicKey);
// "ip:port" from which the server last heard the peer, empty when never.
QString serverSeenEndpoint(const QString& publicKey);

// A wg-quick text for a client of this topology's server.
QString clientConfig(const WireGuardKeyPair& client, const QString& allowedIps,
                     const QString& serverKey = serverPublicKey(), const QString& extra = {});

} // namespace NetnsTopology
