/*
 * Reads JSON values of any type as text, and numbers also as 64-bit integers, giving a fallback or
 * nothing where a value does not fit. The optional and fallback forms build on textOf() and differ
 * from it only for null and undefined.
 */
#include "utils/json_fields.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

#include <cmath>
#include <limits>

namespace JsonFields {

namespace {

// 2^63 is the first double past the signed 64-bit range.
constexpr double int64Limit = 9223372036854775808.0;

} // namespace

QString textOf(const QJsonValue& value) {
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Double: {
        const double number = value.toDouble();
        // Whole numbers print without an exponent: 1e15 gives "1000000000000000". The range test
        // must come before the cast, which is undefined for a double outside qint64.
        if (std::trunc(number) == number && std::abs(number) < int64Limit)
            return QString::number(static_cast<qint64>(number));
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("null");
}

std::optional<QString> optionalTextOf(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return textOf(value);
}

QString textOr(const QJsonValue& value, const QString& fallback) {
    return optionalTextOf(value).value_or(fallback);
}

// Cuts toward zero and clamps: -2.9 gives -2, 1e19 the largest qint64. A string such as "5" gives
// nothing.
std::optional<qint64> truncatedNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    if (std::isnan(number))
        return std::nullopt;
    // 2^63 itself does not fit but -2^63 does, hence >= here and < below.
    if (number >= int64Limit)
        return std::numeric_limits<qint64>::max();
    if (number < -int64Limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

} // namespace JsonFields
