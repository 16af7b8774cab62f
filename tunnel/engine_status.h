#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// What the engine says about its peers right now. A userspace engine is asked in-process on its
// control socket (/run/wireguard/<if>.sock, "get=1"), the kernel's through `wg show <if> dump`.
struct EngineStatus {
    struct Peer {
        QString publicKey; // base64, as wg prints it
        qint64 received = 0;
        qint64 sent = 0;
        qint64 latestHandshake = 0; // seconds since the epoch, 0 for none
        int keepaliveSeconds = 0;   // 0: off
    };
    QList<Peer> peers;

    qint64 received() const;
    qint64 sent() const;
    // The newest handshake of any peer, 0 when there was none.
    qint64 latestHandshake() const;

    // Asks the engine of `interfaceName`; none when it cannot be read. A reading at most
    // `maxAgeMs` old is given again instead, so the traffic counters and the health check that
    // look at the same moment cost one question.
    static std::optional<EngineStatus> read(const QString& interfaceName, int maxAgeMs = 0);
    // Drops the kept reading: a tunnel watched anew never gets one taken of the tunnel before.
    static void forgetReading();
    // The text a userspace engine answers to "get=1" (keys in hex); none when malformed or the
    // answer carries an error.
    static std::optional<EngineStatus> parseUapi(const QByteArray& text);
    // The peers' lines of `wg show <if> dump`; none when malformed.
    static std::optional<EngineStatus> parseDump(const QByteArray& text);
};

namespace EngineControl {

// The control socket of a userspace engine.
QString uapiSocketPath(const QString& interfaceName);
// Sends one request ("get=1\n\n", "set=1\n…\n\n") to a userspace engine and returns its answer up
// to the blank line that ends it; none when there is no engine or it does not answer in time.
std::optional<QByteArray> uapiRequest(const QString& interfaceName, const QByteArray& request,
                                      int timeoutMs = 2000);
// Turns a peer's persistent keepalive on (seconds) or off (0). False when the engine refused.
bool setKeepalive(const QString& interfaceName, const QString& peerPublicKey, int seconds);

} // namespace EngineControl
