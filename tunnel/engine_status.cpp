/*
 * Reads and adjusts a WireGuard interface through either of two doors: the UNIX socket of a
 * userspace engine or, where no socket file exists, the wg tool. EngineStatus::read picks the
 * door, has the answer parsed by parseUapi or parseDump into the same structure, and remembers the
 * last good reading for callers that accept a slightly old one. uapiRequest carries a request and
 * its answer over the socket within one deadline, and setKeepalive uses the same two doors for a
 * change. Answers that contain keys are wiped after parsing.
 */
#include "engine_status.h"

#include "command_runner.h"
#include "net_values.h"
#include "secret_wipe.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Counters and times cannot be negative, so a minus sign is refused like any text that is not a
// number.
std::optional<qint64> number(const QByteArray& text) {
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok && value >= 0 ? std::optional(value) : std::nullopt;
}

// fromHex skips characters that are not hex digits and accepts an odd count, so both sizes are
// checked: 63 digits still make 32 bytes, and 64 characters with a bad one among them make fewer.
QString base64Key(const QByteArray& hex) {
    const QByteArray key = QByteArray::fromHex(hex);
    return hex.size() == 64 && key.size() == 32 ? QString::fromLatin1(key.toBase64()) : QString();
}

// An empty result means the text did not decode to 32 bytes; setKeepalive relies on that to refuse
// the key.
QByteArray hexKey(const QString& base64) {
    const QByteArray key = QByteArray::fromBase64(base64.toLatin1());
    return key.size() == 32 ? key.toHex() : QByteArray();
}

// Owns the descriptor and closes it on every return path. Copying is barred because two owners
// would close the same number twice.
class Descriptor {
public:
    explicit Descriptor(int fd) : _fd(fd) {}
    ~Descriptor() {
        if (_fd >= 0)
            ::close(_fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return _fd; }

private:
    int _fd;
};

// Waits until the descriptor is ready or the deadline passes. A signal interrupts poll with EINTR;
// the loop then waits again for the time left, not the full span. An error or hang-up on the
// socket also makes poll return above zero, and the send or recv that follows reports it.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
    pollfd entry{fd, events, 0};
    for (;;) {
        const int result = ::poll(&entry, 1, int(std::max<qint64>(deadline.remainingTime(), 0)));
        if (result > 0)
            return true;
        if (result == 0 || errno != EINTR)
            return false;
    }
}

// A tunnel or engine watched anew drops it (forgetReading): a reading of the one before is never
// given for it.
struct LastReading {
    QString interfaceName;
    QElapsedTimer age;
    EngineStatus status;
};

// One reading is kept for the whole process, so asking for another interface replaces it.
LastReading& lastReading() {
    static LastReading reading;
    return reading;
}

} // namespace

qint64 EngineStatus::received() const {
    qint64 sum = 0;
    for (const Peer& peer : peers)
        sum += peer.received;
    return sum;
}

qint64 EngineStatus::sent() const {
    qint64 sum = 0;
    for (const Peer& peer : peers)
        sum += peer.sent;
    return sum;
}

// Gives 0 when there are no peers or none has had a handshake.
qint64 EngineStatus::latestHandshake() const {
    qint64 newest = 0;
    for (const Peer& peer : peers)
        newest = std::max(newest, peer.latestHandshake);
    return newest;
}

// Reads key=value lines. Each public_key opens a new peer and the counters after it belong to that
// peer, so the order of lines carries meaning. A malformed line, a bad number or an errno other
// than 0 rejects the whole text, so callers do not get half a status.
std::optional<EngineStatus> EngineStatus::parseUapi(const QByteArray& text) {
    EngineStatus status;
    bool answered = false;
    for (const QByteArray& line : text.split('\n')) {
        if (line.isEmpty())
            continue;
        const qsizetype equals = line.indexOf('=');
        // Catches a line without "=" (-1) and one with an empty key (0).
        if (equals <= 0)
            return std::nullopt;
        const QByteArray key = line.left(equals);
        const QByteArray value = line.mid(equals + 1);
        if (key == "errno") {
            if (value != "0")
                return std::nullopt;
            answered = true;
            continue;
        }
        if (key == "public_key") {
            const QString publicKey = base64Key(value);
            if (publicKey.isEmpty())
                return std::nullopt;
            status.peers.append({publicKey});
            continue;
        }
        if (status.peers.isEmpty())
            continue; // the device's own keys, port and mark
        // Other peer lines, such as endpoints and allowed addresses, are skipped unparsed, so an
        // unfamiliar key does no harm.
        const bool counted = key == "rx_bytes" || key == "tx_bytes" ||
                             key == "last_handshake_time_sec" ||
                             key == "persistent_keepalive_interval";
        if (!counted)
            continue;
        const std::optional<qint64> parsed = number(value);
        if (!parsed)
            return std::nullopt;
        // Refers to the peer opened last. The keepalive is capped while still 64 bits wide, so a
        // huge value cannot wrap when it is narrowed to int.
        Peer& peer = status.peers.last();
        if (key == "rx_bytes")
            peer.received = *parsed;
        else if (key == "tx_bytes")
            peer.sent = *parsed;
        else if (key == "last_handshake_time_sec")
            peer.latestHandshake = *parsed;
        else
            peer.keepaliveSeconds = int(std::min<qint64>(*parsed, 65535));
    }
    // Without the errno line the answer was not complete, even if the peers read so far look
    // right.
    return answered ? std::optional(status) : std::nullopt;
}

// The first line that is not blank describes the device and is checked for its column count alone;
// each further one is a peer. A device without peers is a valid status with an empty list, while
// text with no lines at all is not.
std::optional<EngineStatus> EngineStatus::parseDump(const QByteArray& text) {
    EngineStatus status;
    bool deviceLine = true;
    for (const QByteArray& line : text.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> columns = line.split('\t');
        if (deviceLine) { // private key, public key, port, mark
            deviceLine = false;
            if (columns.size() != 4)
                return std::nullopt;
            continue;
        }
        // public key, preshared key, endpoint, allowed ips, handshake, received, sent, keepalive
        if (columns.size() != 8 || !NetValues::isWireGuardKey(QString::fromLatin1(columns[0])))
            return std::nullopt;
        const auto handshake = number(columns[4]);
        const auto received = number(columns[5]);
        const auto sent = number(columns[6]);
        // wg prints "off" where the socket reports 0, and both must give the same value.
        const auto keepalive = columns[7] == "off" ? std::optional<qint64>(0) : number(columns[7]);
        if (!handshake || !received || !sent || !keepalive)
            return std::nullopt;
        status.peers.append({QString::fromLatin1(columns[0]), *received, *sent, *handshake,
                             int(std::min<qint64>(*keepalive, 65535))});
    }
    return deviceLine ? std::nullopt : std::optional(status);
}

std::optional<EngineStatus> EngineStatus::read(const QString& interfaceName, int maxAgeMs) {
    LastReading& last = lastReading();
    // A maxAgeMs of 0 or less forces a new reading. The timer's validity is checked before
    // elapsed(), which has no meaning after invalidate().
    if (maxAgeMs > 0 && last.interfaceName == interfaceName && last.age.isValid() &&
        last.age.elapsed() <= maxAgeMs)
        return last.status;
    std::optional<EngineStatus> status;
    // A socket that exists but gives no usable answer leaves status empty; wg is not tried then,
    // as it reaches a userspace engine through that same socket.
    if (std::optional<QByteArray> answer =
            EngineControl::uapiRequest(interfaceName, QByteArrayLiteral("get=1\n\n"))) {
        status = parseUapi(*answer);
        // The answer names the device's private key and the peers' pre-shared keys.
        SecretWipe::wipe(*answer);
    } else if (!QFile::exists(EngineControl::uapiSocketPath(interfaceName))) {
        // Not const, because the output holds the private key and is wiped below, after parsing
        // and also when the command failed.
        CommandResult dump = CommandRunner::run(
            QStringLiteral("wg"), {QStringLiteral("show"), interfaceName, QStringLiteral("dump")});
        if (dump.ok())
            status = parseDump(dump.standardOutput);
        SecretWipe::wipe(dump.standardOutput);
    }
    if (status) {
        last.interfaceName = interfaceName;
        last.age.start();
        last.status = *status;
    } else {
        // A failure discards the older reading too, so a later call cannot be given figures from
        // before the interface stopped answering.
        last.age.invalidate();
    }
    return status;
}

void EngineStatus::forgetReading() {
    lastReading().age.invalidate();
}

namespace EngineControl {

QString uapiSocketPath(const QString& interfaceName) {
    return QStringLiteral("/run/wireguard/%1.sock").arg(interfaceName);
}

std::optional<QByteArray> uapiRequest(const QString& interfaceName, const QByteArray& request,
                                      int timeoutMs) {
    const QByteArray path = QFile::encodeName(uapiSocketPath(interfaceName));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // One byte must stay free for the closing zero, which the zeroed structure supplies. With the
    // 108 bytes Linux gives sun_path, 107 is the longest path.
    if (path.size() >= qsizetype(sizeof(address.sun_path)))
        return std::nullopt;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    // Non-blocking, so that waiting happens in waitFor, where the deadline applies. Close-on-exec
    // keeps the socket out of the tools this process starts.
    const Descriptor socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return std::nullopt;
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0)
        return std::nullopt;
    // Sending and receiving share this deadline, so a slow write leaves less time for the answer.
    const QDeadlineTimer deadline(timeoutMs);
    qsizetype written = 0;
    while (written < request.size()) {
        if (!waitFor(socket.get(), POLLOUT, deadline))
            return std::nullopt;
        // send may take part of the request; written marks where the next round goes on.
        // MSG_NOSIGNAL turns a closed peer into an error return, where SIGPIPE would by default
        // end the process.
        const ssize_t count = ::send(socket.get(), request.constData() + written,
                                     size_t(request.size() - written), MSG_NOSIGNAL);
        if (count < 0 && errno != EAGAIN && errno != EINTR)
            return std::nullopt;
        // EAGAIN and EINTR arrive here as -1 and count as no progress, so the loop waits and tries
        // again.
        written += std::max<ssize_t>(count, 0);
    }
    // The engine keeps the connection open for the next request: its answer ends with a blank
    // line.
    QByteArray answer;
    char buffer[4096];
    while (!answer.endsWith("\n\n")) {
        // The size is tested before each read, so an answer can pass 1 MiB by at most one buffer
        // before it is given up. A partial answer may hold keys, hence the wipe.
        if (answer.size() > 1 << 20 || !waitFor(socket.get(), POLLIN, deadline)) {
            SecretWipe::wipe(answer);
            return std::nullopt;
        }
        const ssize_t count = ::recv(socket.get(), buffer, sizeof(buffer), 0);
        // Zero means that the engine closed the connection before the blank line, so the answer is
        // incomplete.
        if (count == 0 || (count < 0 && errno != EAGAIN && errno != EINTR)) {
            SecretWipe::wipe(answer);
            std::memset(buffer, 0, sizeof(buffer));
            return std::nullopt;
        }
        answer.append(buffer, std::max<ssize_t>(count, 0));
    }
    std::memset(buffer, 0, sizeof(buffer));
    return answer;
}

// Zero seconds switches keepalive off: wg wants the word "off" for it, the socket the number 0.
// The key differs as well, base64 as given for wg and hex for the socket.
bool setKeepalive(const QString& interfaceName, const QString& peerPublicKey, int seconds) {
    if (!QFile::exists(uapiSocketPath(interfaceName))) {
        const QString value = seconds > 0 ? QString::number(seconds) : QStringLiteral("off");
        return CommandRunner::run(QStringLiteral("wg"),
                                  {QStringLiteral("set"), interfaceName, QStringLiteral("peer"),
                                   peerPublicKey, QStringLiteral("persistent-keepalive"), value})
            .ok();
    }
    const QByteArray key = hexKey(peerPublicKey);
    if (key.isEmpty())
        return false;
    // The public_key line selects the peer that the interval applies to, and the blank line ends
    // the request.
    const QByteArray request = "set=1\npublic_key=" + key +
                               "\npersistent_keepalive_interval=" + QByteArray::number(seconds) +
                               "\n\n";
    const std::optional<QByteArray> answer = uapiRequest(interfaceName, request);
    // A set request returns no data, so success is errno=0 and nothing else; no answer at all
    // counts as failure.
    return answer && answer->trimmed() == "errno=0";
}

} // namespace EngineControl
