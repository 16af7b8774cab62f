#include "tunnel_health.h"

#include "engine_status.h"
#include "net_values.h"

#include <QDateTime>
#include <QList>
#include <QLoggingCategory>

#include <algorithm>
#include <net/if.h>

Q_LOGGING_CATEGORY(lcTunnelHealth, "TunnelHealth")

namespace {
// While the server answers a reading every quarter of the stale time is enough to notice
// silence in time; while it does not, the first answer should show within a second.
constexpr std::chrono::milliseconds longestInterval{5000};
constexpr std::chrono::milliseconds silentInterval{1000};
constexpr std::chrono::milliseconds shortestInterval{200};
// WireGuard's own wait before it tries a handshake again.
constexpr qint64 askIntervalMs = 5000;
// The traffic counters are read every second: a reading they took this long ago serves here.
constexpr int sharedReadingMs = 250;
} // namespace

TunnelHealth::TunnelHealth(QString name, std::chrono::seconds staleAfter, QObject* parent)
    : QObject(parent), _interfaceName(std::move(name)), _staleTime(staleAfter) {
    _timer.setSingleShot(true);
    connect(&_timer, &QTimer::timeout, this, &TunnelHealth::read);
}

void TunnelHealth::watch() {
    _fresh.reset();
    EngineStatus::forgetReading();
    _timer.start(0);
}

void TunnelHealth::stop() {
    _timer.stop();
    _fresh.reset();
    EngineStatus::forgetReading();
}

void TunnelHealth::recheck() {
    if (_timer.isActive())
        read();
}

std::optional<qint64> TunnelHealth::parseLatestHandshakes(const QByteArray& text) {
    qint64 newest = 0;
    for (const QByteArray& line : text.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> columns = line.split('\t');
        if (columns.size() != 2)
            return std::nullopt;
        bool ok = false;
        const qint64 seconds = columns[1].trimmed().toLongLong(&ok);
        if (!ok || seconds < 0)
            return std::nullopt;
        newest = std::max(newest, seconds);
    }
    return newest;
}

void TunnelHealth::read() {
    const std::optional<EngineStatus> status = EngineStatus::read(_interfaceName, sharedReadingMs);
    const auto newest = status ? std::optional(status->latestHandshake()) : std::nullopt;
    if (!newest) {
        if (if_nametoindex(_interfaceName.toLatin1().constData()) == 0) {
            _timer.stop();
            qCWarning(lcTunnelHealth).noquote() << "❌ the interface" << _interfaceName << "is gone";
            emit interfaceGone();
            return;
        }
        // A slow engine on a busy machine says nothing about the server.
        qCWarning(lcTunnelHealth).noquote() << "⚠️ could not read the handshakes";
        _timer.start(silentInterval);
        return;
    }
    _peers = status->peers;
    const qint64 age = QDateTime::currentSecsSinceEpoch() - *newest;
    const bool nowFresh = *newest > 0 && age < _staleTime.count();
    // Close to the stale time an idle tunnel is asked for a handshake, so that silence means
    // the server, not a quiet user.
    if (*newest == 0 || age >= _staleTime.count() - std::min<qint64>(30, _staleTime.count() / 4))
        askForHandshake();
    const auto quarter = std::clamp<std::chrono::milliseconds>(
        std::chrono::milliseconds(_staleTime) / 4, shortestInterval, longestInterval);
    _timer.start(nowFresh ? quarter : std::min(quarter, silentInterval));
    if (_fresh == nowFresh)
        return;
    _fresh = nowFresh;
    if (nowFresh) {
        qCInfo(lcTunnelHealth) << "🤝 the server answers";
        emit answered();
    } else {
        if (*newest > 0)
            qCWarning(lcTunnelHealth).noquote() << "⚠️ no handshake for" << age << "s";
        emit silent();
    }
}

// WireGuard shakes hands only when it has something to send. Switching a peer's persistent
// keepalive on sends a keepalive at once, which needs fresh keys - a handshake - when the
// current ones are old; it is switched off again right away. Peers that keep alive by
// themselves are left alone.
void TunnelHealth::askForHandshake() {
    if (_lastAsked.isValid() && _lastAsked.elapsed() < askIntervalMs)
        return;
    _lastAsked.start();
    for (const EngineStatus::Peer& peer : std::as_const(_peers)) {
        if (peer.keepaliveSeconds != 0)
            continue;
        for (const int keepalive : {1, 0})
            EngineControl::setKeepalive(_interfaceName, peer.publicKey, keepalive);
    }
}
