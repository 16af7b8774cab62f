/*
 * Converts the connection record to JSON and back, refusing a server that is not an object or a
 * time that is not a whole number in range.
 */
#include "models/active_connection.h"

#include "utils/errors/format_exception.h"

#include <cmath>

namespace {

// Milliseconds beyond ±100 000 000 days from the epoch are not a time.
constexpr double maxEpochMs = 8.64e15;

} // namespace

QJsonObject ActiveConnection::toJson() const {
    QJsonObject json{
        {QStringLiteral("server"), server.toJson()},
        {QStringLiteral("connected_at"), QJsonValue(connectedAt.toMSecsSinceEpoch())},
    };
    // Written only when true; fromJson reads a missing key, or anything but a JSON true, as false.
    if (withoutDns)
        json.insert(QStringLiteral("without_dns"), true);
    return json;
}

ActiveConnection ActiveConnection::fromJson(const QJsonObject& json) {
    const QJsonValue server = json.value(QLatin1String("server"));
    const QJsonValue connectedAt = json.value(QLatin1String("connected_at"));
    const double ms = connectedAt.toDouble(std::nan(""));
    // The fraction test rejects 1500.5, since trunc gives 1500.
    if (!server.isObject() || !connectedAt.isDouble() || std::trunc(ms) != ms)
        throw FormatException(QStringLiteral("active connection malformed"));
    // Within this limit the cast to qint64 cannot overflow.
    if (std::abs(ms) > maxEpochMs)
        throw FormatException(QStringLiteral("active connection time out of range"));
    return ActiveConnection{
        ServerInfo::fromJson(server.toObject()),
        QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::LocalTime),
        json.value(QLatin1String("without_dns")) == QJsonValue(true),
    };
}
