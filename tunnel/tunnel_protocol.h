#pragma once

#include "traffic_sampler.h"
#include "tunnel_error.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include <optional>

// The service's wire format: one JSON object per line. Requests carry "id" and "op"; answers
// echo the id with "ok" and, on failure, "error" (English, for logs) and "code" (a TunnelFailure);
// events carry "event".
namespace TunnelProtocol {

constexpr qsizetype maxLineLength = 128 * 1024;

// Splits a byte stream into lines of bounded length. A longer line is reported once as too long
// and its remaining bytes are skipped up to the next line feed.
class LineReader {
public:
    explicit LineReader(qsizetype maxLength = maxLineLength) : limit(maxLength) {}

    struct Line {
        QByteArray text;
        bool tooLong = false;
    };
    QList<Line> feed(const QByteArray& data);

private:
    qsizetype limit;
    QByteArray pending;
    bool skipping = false;
};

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
