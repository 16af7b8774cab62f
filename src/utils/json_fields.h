#pragma once

#include <QJsonValue>
#include <QString>

#include <optional>

// Lenient readers for JSON fields that any value may arrive in.
namespace JsonFields {

// Any JSON value as text: strings as they are, whole numbers without a fraction, booleans as
// "true"/"false", arrays and objects as compact JSON, null and absent as "null".
QString textOf(const QJsonValue& value);

// textOf for a present, non-null value; none otherwise.
std::optional<QString> optionalTextOf(const QJsonValue& value);

// textOf for a present, non-null value; `fallback` otherwise.
QString textOr(const QJsonValue& value, const QString& fallback);

// True only for the JSON value true.
inline bool isTrue(const QJsonValue& value) {
    return value.isBool() && value.toBool();
}

// A JSON number cut toward zero and kept inside the 64-bit range; none for anything else.
std::optional<qint64> truncatedNumber(const QJsonValue& value);

} // namespace JsonFields
