/*
 * Runs system tools as child processes and uses them to control the WireGuard server of the test
 * topology. Names and addresses come from environment variables that are read again on each call,
 * so no state is kept here. Server-side commands go through runInServer, which puts `ip netns
 * exec` and the server namespace in front of them. The client side is only composed as
 * configuration text.
 */
#include "netns/netns_topology.h"

#include <QProcess>
#include <QProcessEnvironment>

ToolResult runTool(const QString& program, const QStringList& arguments, const QByteArray& input,
                   int timeoutMs) {
    // exitCode stays -1 unless the program ends normally, so one that cannot start, runs out of
    // time or crashes fails ok().
    ToolResult result;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return result;
    process.write(input);
    // Signals end of input. A tool that reads to the end, such as `wg pubkey`, would otherwise
    // wait until the timeout.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = process.readAllStandardOutput();
    result.error = process.readAllStandardError();
    return result;
}

// Failure is not reported separately: when wg cannot be started, both keys come back empty.
WireGuardKeyPair WireGuardKeyPair::generate() {
    const QByteArray privateKey = runTool("wg", {"genkey"}).output.trimmed();
    const QByteArray publicKey = runTool("wg", {"pubkey"}, privateKey + '\n').output.trimmed();
    return {QString::fromLatin1(privateKey), QString::fromLatin1(publicKey)};
}

namespace NetnsTopology {

namespace {
QString variable(const char* name) {
    return QProcessEnvironment::systemEnvironment().value(QString::fromLatin1(name));
}
} // namespace

bool available() {
    return !variable("ZELMORA_NETNS_SERVER").isEmpty();
}
QString clientNamespace() {
    return variable("ZELMORA_NETNS_CLIENT");
}
QString serverNamespace() {
    return variable("ZELMORA_NETNS_SERVER");
}
QString serverInterface() {
    return variable("ZELMORA_WG_SERVER_INTERFACE");
}
QString serverPublicKey() {
    return variable("ZELMORA_WG_SERVER_PUBLIC_KEY");
}
QString serverEndpoint() {
    return variable("ZELMORA_WG_SERVER_ENDPOINT");
}
QString serverVethAddress() {
    return variable("ZELMORA_WG_SERVER_VETH");
}
QString hostBehind() {
    return variable("ZELMORA_HOST_BEHIND");
}

ToolResult runInServer(const QStringList& arguments, const QByteArray& input) {
    return runTool("ip", QStringList{"netns", "exec", serverNamespace()} + arguments, input);
}

bool addServerPeer(const QString& publicKey, const QString& allowedIps) {
    return runInServer(
               {"wg", "set", serverInterface(), "peer", publicKey, "allowed-ips", allowedIps})
        .ok();
}

bool removeServerPeer(const QString& publicKey) {
    return runInServer({"wg", "set", serverInterface(), "peer", publicKey, "remove"}).ok();
}

QString serverSeenEndpoint(const QString& publicKey) {
    const ToolResult result = runInServer({"wg", "show", serverInterface(), "endpoints"});
    // Each line holds a peer's key, a tab and its endpoint, or "(none)" before any contact. The
    // output's final newline leaves an empty last piece with one column, so the size check has to
    // come before columns[1] is read.
    for (const QByteArray& line : result.output.split('\n')) {
        const QList<QByteArray> columns = line.split('\t');
        if (columns.size() == 2 && QString::fromLatin1(columns[0]) == publicKey &&
            columns[1] != "(none)")
            return QString::fromLatin1(columns[1]);
    }
    return {};
}

QString clientConfig(const WireGuardKeyPair& client, const QString& allowedIps,
                     const QString& serverKey, const QString& extra) {
    // The multi-argument arg() fills all places in one pass, so a "%1" inside an inserted text
    // stays as it is. With extra empty, the newline after %4 makes the blank line before [Peer];
    // with "MTU = 1280" it ends that line.
    return QStringLiteral("[Interface]\n"
                          "PrivateKey = %1\n"
                          "Address = 10.77.0.2/32\n"
                          "%4"
                          "\n"
                          "[Peer]\n"
                          "PublicKey = %2\n"
                          "Endpoint = %3\n"
                          "AllowedIPs = %5\n")
        .arg(client.privateKey, serverKey, serverEndpoint(), extra, allowedIps);
}

} // namespace NetnsTopology
