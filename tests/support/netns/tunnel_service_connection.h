#pragma once

#include <QJsonObject>
#include <QLocalSocket>
#include <QString>
#include <QStringList>

#include <optional>

// A plain connection to zelmora-tunneld that speaks its line protocol directly, for tests that
// need requests the client's plug-in does not make.
class TunnelServiceConnection {
public:
    explicit TunnelServiceConnection(QString socketPath);

    // Connects and sends "initialize" for zelmora_wg; false when either fails.
    bool open();
    // Sends one request (an "id" is added) and returns its answer; empty when none came.
    QJsonObject request(QJsonObject request, int timeoutMs = 30000);
    // "start" with a configuration; allowLan is left out of the request when not given, the
    // user's DNS servers when there are none.
    QJsonObject start(const QString& config, std::optional<bool> allowLan = std::nullopt,
                      const QStringList& dns = {});
    QJsonObject stop() { return request({{"op", "stop"}}); }
    // Reads events until the stage has been reported (also earlier) or the time is up.
    bool waitForStage(const QString& stage, int timeoutMs = 15000);
    // Every stage event so far, in order.
    QStringList stages() const { return seenStages; }

private:
    // Reads one line within the time; handles events; empty when none came.
    QJsonObject readLine(int timeoutMs);

    QString path;
    QLocalSocket socket;
    QStringList seenStages;
    int nextId = 1;
};
