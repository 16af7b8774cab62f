#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <optional>

struct TrafficSample {
    qint64 totalDownload = 0;
    qint64 totalUpload = 0;
    qint64 downloadSpeed = 0;
    qint64 uploadSpeed = 0;
    qint64 durationSeconds = 0;
};

// Reads the interface's byte counters once a second while the tunnel is up and turns them into
// totals, rates from the change since the last reading, and the time since bring-up. A fresh
// tunnel is also read at short, growing intervals until its first received byte, so that the
// server's first answer is reported at once rather than up to a second late.
class TrafficSampler : public QObject {
    Q_OBJECT
public:
    explicit TrafficSampler(QString interfaceName, QObject* parent = nullptr);

    void start(qint64 startedAtMs);
    void stop();

    // Sums the received and sent columns of `wg show <if> transfer`; none when unreadable.
    static std::optional<std::pair<qint64, qint64>> parseTransfer(const QByteArray& text);

signals:
    void sampled(const TrafficSample& sample);
    // The counters could not be read: the interface is gone.
    void unreadable();

private:
    void sample();
    void lookForFirstAnswer();

    QString _interfaceName;
    QTimer _timer;
    QTimer _firstAnswerTimer;
    QElapsedTimer _sinceStart;
    QElapsedTimer _sinceLast;
    qint64 _startedAtMs = 0;
    qint64 _lastDownload = 0;
    qint64 _lastUpload = 0;
    bool _primed = false;
};
