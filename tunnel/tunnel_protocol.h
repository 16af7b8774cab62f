#pragma once

#include "traffic_sampler.h"
#include "tunnel_error.h"
#include "tunnel_line_reader.h"

#include <QByteArray>
#include <QHostAddress>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The service's side of the wire format (tunnel_wire.h): reading requests, writing answers and
// events.
namespace TunnelProtocol {

using TunnelWire::LineReader;
using TunnelWire::maxLineLength;

struct Request {
    QJsonValue id; // a number or a text; null when the request had none
    QString op;
    QJsonObject body;
};

struct ParsedRequest {
    std::optional<Request> request;
    QJsonValue id;
    QString error;
};
ParsedRequest parseRequest(const QByteArray& line);

// At most this many DNS servers of the user's own in a start request.
inline constexpr qsizetype maxUserDnsServers = 3;

// The user's DNS servers of a start request ("dns": absent, null or a list of at most three
// plain IPv4 or IPv6 address texts), once each in their order; none with the reason when the
// value is anything else.
std::optional<QList<QHostAddress>> readUserDns(const QJsonValue& value, QString* error);

QByteArray answer(const QJsonValue& id, const QJsonObject& extra = {});
QByteArray errorAnswer(const QJsonValue& id, const QString& message,
                       TunnelFailure failure = TunnelFailure::BadRequest);
QByteArray stageEvent(const QString& stage);
QByteArray trafficEvent(const TrafficSample& sample);

} // namespace TunnelProtocol
