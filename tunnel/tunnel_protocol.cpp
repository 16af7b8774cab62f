#include "tunnel_protocol.h"

#include "key_mask.h"

#include <QJsonDocument>

namespace TunnelProtocol {

namespace {

QByteArray line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool isUsableId(const QJsonValue& id) {
    return id.isDouble() || (id.isString() && id.toString().size() <= 64);
}

} // namespace

QList<LineReader::Line> LineReader::feed(const QByteArray& data) {
    QList<Line> lines;
    qsizetype start = 0;
    while (start < data.size()) {
        const qsizetype newline = data.indexOf('\n', start);
        const qsizetype end = newline < 0 ? data.size() : newline;
        if (!skipping)
            pending.append(data.constData() + start, end - start);
        if (!skipping && pending.size() > limit) {
            lines.append({{}, true});
            pending.clear();
            skipping = true;
        }
        if (newline < 0)
            break;
        if (!skipping)
            lines.append({std::exchange(pending, {}), false});
        skipping = false;
        start = newline + 1;
    }
    return lines;
}

ParsedRequest parseRequest(const QByteArray& text) {
    ParsedRequest parsed;
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(text, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        parsed.error = QStringLiteral("malformed request: expected one JSON object per line");
        return parsed;
    }
    const QJsonObject object = document.object();
    if (isUsableId(object.value("id")))
        parsed.id = object.value("id");
    else if (object.contains("id")) {
        parsed.error = QStringLiteral("malformed request: \"id\" must be a number or a short text");
        return parsed;
    }
    if (!object.value("op").isString()) {
        parsed.error = QStringLiteral("malformed request: \"op\" is missing");
        return parsed;
    }
    parsed.request = Request{parsed.id, object.value("op").toString(), object};
    return parsed;
}

QByteArray answer(const QJsonValue& id, const QJsonObject& extra) {
    QJsonObject object = extra;
    object.insert("id", id);
    object.insert("ok", true);
    return line(object);
}

QByteArray errorAnswer(const QJsonValue& id, const QString& message, TunnelFailure failure) {
    return line(QJsonObject{{"id", id},
                            {"ok", false},
                            {"error", KeyMask::masked(message)},
                            {"code", failureCode(failure)}});
}

QByteArray stageEvent(const QString& stage) {
    return line(QJsonObject{{"event", "stage"}, {"stage", stage}});
}

QByteArray trafficEvent(const TrafficSample& sample) {
    return line(QJsonObject{{"event", "traffic"},
                            {"totalDownload", sample.totalDownload},
                            {"totalUpload", sample.totalUpload},
                            {"downloadSpeed", sample.downloadSpeed},
                            {"uploadSpeed", sample.uploadSpeed},
                            {"duration", sample.durationSeconds}});
}

} // namespace TunnelProtocol
