#include "models/vpn_key.h"

#include "utils/format_exception.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Any JSON value as text, for fields the backend may send as numbers or booleans.
QString jsonText(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
        return value.toVariant().toString();
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return {};
}

bool isAbsent(const QJsonValue& value) {
    return value.isNull() || value.isUndefined();
}

// ISO 8601 text; with a zone designator the result is UTC, without it local time.
std::optional<QDateTime> parseDate(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    QDateTime parsed = QDateTime::fromString(value.toString().trimmed(), Qt::ISODateWithMs);
    if (!parsed.isValid())
        return std::nullopt;
    if (parsed.timeSpec() == Qt::OffsetFromUTC)
        parsed = parsed.toUTC();
    return parsed;
}

} // namespace

VpnKey VpnKey::fromJson(const QJsonObject& json) {
    const QJsonValue code = json.value(QLatin1String("server_code"));
    if (!code.isString() || code.toString().isEmpty())
        throw FormatException(QStringLiteral("server_code missing"));
    const QJsonValue config = json.value(QLatin1String("config_text"));
    if (!config.isString() || config.toString().isEmpty())
        throw FormatException(QStringLiteral("config_text missing"));

    VpnKey key;
    key.serverCode = code.toString();
    key.protocol = jsonText(json.value(QLatin1String("protocol"))).toLower();
    const QJsonValue name = json.value(QLatin1String("name"));
    key.name = isAbsent(name) ? key.serverCode : jsonText(name);
    key.configText = config.toString();
    key.createdAt = parseDate(json.value(QLatin1String("created_at")));
    key.expiresAt = parseDate(json.value(QLatin1String("expires_at")));
    key.revocationPending = json.value(QLatin1String("revocation_pending")) == QJsonValue(true);
    return key;
}

bool VpnKey::isExpired(const Clock& clock) const {
    return expiresAt && clock.now() > *expiresAt;
}

std::optional<QString> VpnKey::endpoint() const {
    const auto lines = configText.split(QLatin1Char('\n'));
    for (const QString& line : lines) {
        const QString trimmed = line.trimmed();
        if (!trimmed.toLower().startsWith(QLatin1String("endpoint")))
            continue;
        const qsizetype equals = trimmed.indexOf(QLatin1Char('='));
        if (equals < 0)
            continue;
        const QString value = trimmed.mid(equals + 1).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return std::nullopt;
}

QString VpnKey::toString() const {
    const QString expires =
        expiresAt ? expiresAt->toString(Qt::ISODateWithMs) : QStringLiteral("null");
    return QStringLiteral("VpnKey(%1/%2, expires: %3, revoking: %4)")
        .arg(serverCode, protocol, expires,
             revocationPending ? QStringLiteral("true") : QStringLiteral("false"));
}
