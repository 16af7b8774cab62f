#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Lenient readers for JSON fields that any value may arrive in.
namespace JsonFields {

// jsonText of a present, non-null value; none otherwise.
std::optional<QString> optionalTextOf(const QJsonValue& value);

// jsonText of a present, non-null value; `fallback` otherwise.
QString textOr(const QJsonValue& value, const QString& fallback);

// True only for the JSON value true.
inline bool isTrue(const QJsonValue& value) {
    return value.isBool() && value.toBool();
}

// A JSON number cut toward zero and kept inside the 64-bit range; none for anything else.
std::optional<qint64> truncatedNumber(const QJsonValue& value);

} // namespace JsonFields
