#pragma once

#include "engine_status.h"

#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QTimer>

#include <chrono>
#include <optional>

// Whether the server still answers: the peers' latest handshake as the engine reports it
// (EngineStatus), read regularly while the tunnel is up. A handshake younger than
// the stale time counts as an answer; none yet, or only an older one, counts as silence.
// WireGuard renews its keys every two minutes while traffic flows, so a working tunnel in use
// never looks silent with the default of three minutes; an idle one is asked for a handshake
// shortly before its last one grows stale, and while none has come.
class TunnelHealth : public QObject {
    Q_OBJECT
public:
    TunnelHealth(QString interfaceName, std::chrono::seconds staleAfter, QObject* parent = nullptr);

    // Starts regular readings; the first one follows at once. Nothing is known before it.
    void watch();
    void stop();
    // Reads at once, for instance after the machine woke up or the network came back.
    void recheck();
    bool answering() const { return _fresh == true; }
    std::chrono::seconds staleAfter() const { return _staleTime; }

    // The newest handshake of any peer in seconds since the epoch, 0 when there was none; none
    // when the text is not what `wg show <if> latest-handshakes` prints.
    static std::optional<qint64> parseLatestHandshakes(const QByteArray& text);

signals:
    // A handshake younger than the stale time, after none or an older one.
    void answered();
    // No handshake yet, or the last one older than the stale time, after an answer or at the
    // first reading.
    void silent();
    // The interface could not be read because it is gone.
    void interfaceGone();

private:
    void read();
    void askForHandshake();

    QString _interfaceName;
    std::chrono::seconds _staleTime;
    QTimer _timer;
    std::optional<bool> _fresh;
    QElapsedTimer _lastAsked;
    QList<EngineStatus::Peer> _peers; // of the last reading
};
