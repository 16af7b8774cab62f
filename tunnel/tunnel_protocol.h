#pragma once

#include "traffic_sampler.h"
#include "tunnel_error.h"
#include "tunnel_line_reader.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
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

QByteArray answer(const QJsonValue& id, const QJsonObject& extra = {});
QByteArray errorAnswer(const QJsonValue& id, const QString& message,
                       TunnelFailure failure = TunnelFailure::BadRequest);
QByteArray stageEvent(const QString& stage);
QByteArray trafficEvent(const TrafficSample& sample);

} // namespace TunnelProtocol
