/*
 * Talks to the service over a local socket, one JSON object per line. request() and waitForStage()
 * both pull lines through readLine(), which notes stage events in passing, so neither loses a
 * stage that the other reads. Call open() first; the waits block the calling thread.
 */
#include "netns/tunnel_service_connection.h"

#include <QDeadlineTimer>
#include <QJsonArray>
#include <QJsonDocument>

TunnelServiceConnection::TunnelServiceConnection(QString socketPath)
    : path(std::move(socketPath)) {}

bool TunnelServiceConnection::open() {
    socket.connectToServer(path);
    if (!socket.waitForConnected(5000))
        return false;
    return request({{"op", "initialize"}, {"interfaceName", "zelmora_wg"}}).value("ok").toBool();
}

QJsonObject TunnelServiceConnection::request(QJsonObject request, int timeoutMs) {
    const int id = nextId++;
    request.insert("id", id);
    socket.write(QJsonDocument(request).toJson(QJsonDocument::Compact) + '\n');
    socket.flush();
    const QDeadlineTimer deadline(timeoutMs);
    while (!deadline.hasExpired()) {
        const QJsonObject line = readLine(int(deadline.remainingTime()));
        // Events and late answers to earlier requests are skipped. A line without an id reads as
        // 0, which never matches, as ids start at 1.
        if (line.value("id").toInt() == id)
            return line;
    }
    return {};
}

QJsonObject TunnelServiceConnection::start(const QString& config, std::optional<bool> allowLan,
                                           const QStringList& dns) {
    QJsonObject body{{"op", "start"}, {"config", config}, {"serverAddress", "test"}};
    // Tests whether a value was given, so an explicit false is sent too.
    if (allowLan)
        body.insert("allowLan", *allowLan);
    if (!dns.isEmpty())
        body.insert("dns", QJsonArray::fromStringList(dns));
    return request(body);
}

bool TunnelServiceConnection::waitForStage(const QString& stage, int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    while (!seenStages.contains(stage)) {
        if (deadline.hasExpired())
            return false;
        readLine(int(deadline.remainingTime()));
    }
    return true;
}

QJsonObject TunnelServiceConnection::readLine(int timeoutMs) {
    const QDeadlineTimer deadline(timeoutMs);
    // Half a line stays in the socket's buffer for a later call.
    while (!socket.canReadLine())
        if (deadline.hasExpired() ||
            !socket.waitForReadyRead(int(qMax<qint64>(1, deadline.remainingTime()))))
            return {};
    const QJsonObject line = QJsonDocument::fromJson(socket.readLine()).object();
    if (line.value("event").toString() == "stage")
        seenStages.append(line.value("stage").toString());
    return line;
}
