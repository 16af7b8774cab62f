#pragma once

#include <QNetworkInformation>
#include <QObject>

// Follows the platform's view of the network (QNetworkInformation): reports when it is lost and
// when it comes back after having been lost, so the tunnel can be checked at once instead of
// waiting for a stale handshake.
class NetworkWatcher : public QObject {
    Q_OBJECT
public:
    explicit NetworkWatcher(QObject* parent = nullptr);

    bool isOnline() const { return _online; }
    // A reachability change as the platform reports it (tests report their own).
    void onReachability(QNetworkInformation::Reachability reachability);

signals:
    void lost();
    void returned();
    void onlineChanged(bool online);

private:
    bool _online = true;
};
