/*
 * Translates between lines of JSON text and the service's requests, answers and events. Incoming
 * text becomes either a request or an error text, with the id kept where one could be read, so
 * that a refusal can still be matched to its request. Outgoing messages all pass through one
 * helper that ends them with a newline. The functions share no state, so they can be called in any
 * order.
 */
#include "tunnel_protocol.h"

#include "key_mask.h"
#include "net_values.h"
#include "tunnel_wire.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace TunnelProtocol {

using namespace TunnelWire;

namespace {

// Compact JSON escapes line breaks inside strings, so the newline added here is the only one in
// the message and marks its end.
QByteArray line(const QJsonObject& object) {
    return QJsonDocument(object).toJson(QJsonDocument::Compact) + '\n';
}

bool isUsableId(const QJsonValue& id) {
    return id.isDouble() || (id.isString() && id.toString().size() <= 64);
}

} // namespace

// A missing or null value gives an empty list, while std::nullopt means refused, with the reason
// in `error`, which must not be null.
std::optional<QList<QHostAddress>> readUserDns(const QJsonValue& value, QString* error) {
    QList<QHostAddress> servers;
    if (value.isUndefined() || value.isNull())
        return servers;
    const QJsonArray list = value.toArray();
    // toArray() turns anything but an array into an empty one, so the size alone would let a wrong
    // type pass. Duplicates still count towards the limit here.
    if (!value.isArray() || list.size() > maxUserDnsServers) {
        *error = QStringLiteral("\"dns\" must be a list of at most %1 IP addresses")
                     .arg(maxUserDnsServers);
        return std::nullopt;
    }
    for (const QJsonValue& item : list) {
        const auto address =
            item.isString() ? NetValues::parseAddress(item.toString()) : std::nullopt;
        if (!address) {
            *error = QStringLiteral("\"dns\" holds %1, which is not an IPv4 or IPv6 address")
                         .arg(item.isString() ? u'"' + item.toString().left(64) + u'"'
                                              : QStringLiteral("a value that is not a text"));
            return std::nullopt;
        }
        // Repeated servers are dropped and the first occurrence keeps its place: A, B, A becomes
        // A, B.
        if (!servers.contains(*address))
            servers.append(*address);
    }
    return servers;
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
    // The id is read before "op" is checked, so that error carries it too. A request without an id
    // is accepted, but an explicit null is refused, because the key is there.
    if (isUsableId(object.value(Field::id)))
        parsed.id = object.value(Field::id);
    else if (object.contains(Field::id)) {
        parsed.error = QStringLiteral("malformed request: \"id\" must be a number or a short text");
        return parsed;
    }
    if (!object.value(Field::op).isString()) {
        parsed.error = QStringLiteral("malformed request: \"op\" is missing");
        return parsed;
    }
    parsed.request = Request{parsed.id, object.value(Field::op).toString(), object};
    return parsed;
}

QByteArray answer(const QJsonValue& id, const QJsonObject& extra) {
    // `id` and `ok` are inserted last and so replace entries of the same name in `extra`.
    QJsonObject object = extra;
    object.insert(Field::id, id);
    object.insert(Field::ok, true);
    return line(object);
}

// Error texts can quote what a client sent, as readUserDns does, so the message goes through
// KeyMask before it is written out.
QByteArray errorAnswer(const QJsonValue& id, const QString& message, TunnelFailure failure) {
    return line(QJsonObject{{Field::id, id},
                            {Field::ok, false},
                            {Field::error, KeyMask::masked(message)},
                            {Field::code, failureCode(failure)}});
}

// Events carry no id, since they answer no request; the "event" field tells them from answers.
QByteArray stageEvent(const QString& stage) {
    return line(QJsonObject{{Field::event, Event::stage}, {Field::stage, stage}});
}

QByteArray trafficEvent(const TrafficSample& sample) {
    return line(QJsonObject{{Field::event, Event::traffic},
                            {Field::totalDownload, sample.totalDownload},
                            {Field::totalUpload, sample.totalUpload},
                            {Field::downloadSpeed, sample.downloadSpeed},
                            {Field::uploadSpeed, sample.uploadSpeed},
                            {Field::duration, sample.durationSeconds}});
}

} // namespace TunnelProtocol
