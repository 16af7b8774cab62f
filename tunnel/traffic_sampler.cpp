#include "traffic_sampler.h"

#include "engine_status.h"

#include <QDateTime>
#include <QList>

#include <algorithm>

namespace {
// Each look waits a quarter longer than the one before: the answer is seen within about a fifth
// of the time it took, and an unanswered tunnel soon costs only two questions a second.
constexpr int firstAnswerFirstDelayMs = 2;
constexpr int firstAnswerMaxDelayMs = 500;
constexpr qint64 firstAnswerGiveUpMs = 20000;

std::optional<std::pair<qint64, qint64>> readTransfer(const QString& interfaceName) {
    const std::optional<EngineStatus> status = EngineStatus::read(interfaceName);
    return status ? std::optional(std::pair(status->received(), status->sent())) : std::nullopt;
}
} // namespace

TrafficSampler::TrafficSampler(QString name, QObject* parent)
    : QObject(parent), _interfaceName(std::move(name)) {
    _timer.setInterval(1000);
    _timer.setTimerType(Qt::PreciseTimer);
    connect(&_timer, &QTimer::timeout, this, &TrafficSampler::sample);
    _firstAnswerTimer.setSingleShot(true);
    _firstAnswerTimer.setTimerType(Qt::PreciseTimer);
    connect(&_firstAnswerTimer, &QTimer::timeout, this, &TrafficSampler::lookForFirstAnswer);
}

void TrafficSampler::start(qint64 startedAt) {
    _startedAtMs = startedAt;
    _lastDownload = _lastUpload = 0;
    // An adopted tunnel has counted for a while: its first reading is no rate.
    _primed = QDateTime::currentMSecsSinceEpoch() - startedAt < 5000;
    _sinceLast.start();
    _sinceStart.start();
    _timer.start();
    if (_primed) // a fresh tunnel: nothing received yet
        _firstAnswerTimer.start(firstAnswerFirstDelayMs);
}

void TrafficSampler::stop() {
    _timer.stop();
    _firstAnswerTimer.stop();
}

void TrafficSampler::lookForFirstAnswer() {
    const auto totals = readTransfer(_interfaceName);
    if (totals && totals->first > 0) {
        sample();
        _timer.start(); // the regular readings go on a second from this one
        return;
    }
    // An unreadable counter is the regular reading's to report.
    if (_sinceStart.elapsed() >= firstAnswerGiveUpMs)
        return;
    const int next = std::min(_firstAnswerTimer.interval() * 5 / 4 + 1, firstAnswerMaxDelayMs);
    _firstAnswerTimer.start(next);
}

std::optional<std::pair<qint64, qint64>> TrafficSampler::parseTransfer(const QByteArray& text) {
    qint64 received = 0;
    qint64 sent = 0;
    for (const QByteArray& line : text.split('\n')) {
        if (line.trimmed().isEmpty())
            continue;
        const QList<QByteArray> columns = line.split('\t');
        if (columns.size() != 3)
            return std::nullopt;
        bool receivedOk = false;
        bool sentOk = false;
        received += columns[1].trimmed().toLongLong(&receivedOk);
        sent += columns[2].trimmed().toLongLong(&sentOk);
        if (!receivedOk || !sentOk)
            return std::nullopt;
    }
    return std::pair(received, sent);
}

void TrafficSampler::sample() {
    const auto totals = readTransfer(_interfaceName);
    if (!totals) {
        emit unreadable();
        return;
    }
    if (totals->first > 0)
        _firstAnswerTimer.stop();
    const qint64 elapsedMs = std::max<qint64>(_sinceLast.restart(), 1);
    TrafficSample sample;
    sample.totalDownload = totals->first;
    sample.totalUpload = totals->second;
    // Counters restart with a new interface; a drop is not a negative rate.
    sample.downloadSpeed = std::max<qint64>(totals->first - _lastDownload, 0) * 1000 / elapsedMs;
    sample.uploadSpeed = std::max<qint64>(totals->second - _lastUpload, 0) * 1000 / elapsedMs;
    sample.durationSeconds =
        std::max<qint64>((QDateTime::currentMSecsSinceEpoch() - _startedAtMs + 500) / 1000, 0);
    if (!_primed)
        sample.downloadSpeed = sample.uploadSpeed = 0;
    _primed = true;
    _lastDownload = totals->first;
    _lastUpload = totals->second;
    emit sampled(sample);
}
