#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>
#include <QVariant>

#include <optional>

// Times are kept as whole seconds since the epoch and sent as ISO 8601 UTC text ("...Z").
inline qint64 nowSeconds() {
    return QDateTime::currentSecsSinceEpoch();
}

inline QString isoUtc(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC).toString(Qt::ISODate);
}

// An optional time stored in a column: the ISO text, or JSON null when the column is NULL.
inline QJsonValue isoUtcOrNull(const QVariant& column) {
    return column.isNull() ? QJsonValue(QJsonValue::Null) : QJsonValue(isoUtc(column.toLongLong()));
}

// ISO 8601 text to seconds; a time without a zone counts as UTC.
inline std::optional<qint64> parseIso(const QString& text) {
    QDateTime time = QDateTime::fromString(text.trimmed(), Qt::ISODateWithMs);
    if (!time.isValid())
        time = QDateTime::fromString(text.trimmed(), Qt::ISODate);
    if (!time.isValid())
        return std::nullopt;
    if (time.timeSpec() == Qt::LocalTime)
        time.setTimeSpec(Qt::UTC);
    return time.toSecsSinceEpoch();
}
