/*
 * Turns loosely typed JSON values into optional text or a 64-bit integer, with null and undefined
 * both counting as missing.
 */
#include "utils/text/json_fields.h"

#include "utils/text/json_text.h"

#include <cmath>
#include <limits>

namespace JsonFields {

namespace {

// 2^63 is the first double past the signed 64-bit range.
constexpr double int64Limit = 9223372036854775808.0;

} // namespace

std::optional<QString> optionalTextOf(const QJsonValue& value) {
    if (value.isNull() || value.isUndefined())
        return std::nullopt;
    return jsonText(value);
}

QString textOr(const QJsonValue& value, const QString& fallback) {
    return optionalTextOf(value).value_or(fallback);
}

std::optional<qint64> truncatedNumber(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double number = std::trunc(value.toDouble());
    if (std::isnan(number))
        return std::nullopt;
    // 2^63 itself does not fit in qint64, so the test is >=. A number such as 1e19 gives the
    // largest value, because casting it would be undefined behaviour.
    if (number >= int64Limit)
        return std::numeric_limits<qint64>::max();
    // -2^63 does fit, hence the strict comparison.
    if (number < -int64Limit)
        return std::numeric_limits<qint64>::min();
    return static_cast<qint64>(number);
}

} // namespace JsonFields
