/*
 * Turns a decoded body into an envelope through tryParse(), then offers several readings of its
 * data member. dataAsMap() and dataAsList() throw when the type is wrong, while errorCode() and
 * fieldErrors() return nothing, so they can be asked of any response. An absent data member and a
 * JSON null are kept apart throughout.
 */
#include "models/api_response.h"

#include "utils/errors/format_exception.h"
#include "utils/text/json_member_order.h"
#include "utils/text/json_text.h"

#include <cmath>
#include <limits>

namespace {
const QJsonValue& orUndefined(const std::optional<QJsonValue>& value) {
    // Static, so the returned reference stays valid after the call.
    static const QJsonValue undefined(QJsonValue::Undefined);
    return value ? *value : undefined;
}
} // namespace

ApiResponse::ApiResponse(int code, QString msg, std::optional<QJsonValue> data)
    : _code(code), _msg(std::move(msg)), _data(std::move(data)) {}

QJsonObject ApiResponse::dataAsMap() const {
    if (!_data || !_data->isObject())
        throw FormatException(QStringLiteral("Expected an object in \"data\" but got ") +
                              jsonTypeName(orUndefined(_data)));
    return _data->toObject();
}

QJsonArray ApiResponse::dataAsList() const {
    if (!_data || !_data->isArray())
        throw FormatException(QStringLiteral("Expected a list in \"data\" but got ") +
                              jsonTypeName(orUndefined(_data)));
    return _data->toArray();
}

std::optional<QString> ApiResponse::errorCode() const {
    if (!_data || !_data->isObject())
        return std::nullopt;
    const QJsonValue code = _data->toObject().value(QStringLiteral("error_code"));
    // A missing error_code and an explicit null both count as no code.
    if (code.isUndefined() || code.isNull())
        return std::nullopt;
    return jsonText(code);
}

namespace {

// `object`'s members, first in the order `names` gives, then any others sorted.
QStringList memberNames(const QJsonObject& object, const QStringList& names) {
    // For members a, b, c and names c, x the result is c, a, b: x is skipped because the object
    // lacks it, and the rest follow in the sorted order of keys(). An empty names list gives plain
    // sorted order.
    QStringList ordered;
    for (const QString& name : names) {
        if (object.contains(name))
            ordered << name;
    }
    for (const QString& name : object.keys()) {
        if (!ordered.contains(name))
            ordered << name;
    }
    return ordered;
}

} // namespace

std::optional<FieldErrors> ApiResponse::fieldErrors(const QByteArray& bodyText) const {
    if (!_data || !_data->isObject())
        return std::nullopt;
    const QJsonObject data = _data->toObject();
    FieldErrors result;
    const QJsonValue errors = data.value(QStringLiteral("errors"));
    if (errors.isObject()) {
        const QJsonObject byField = errors.toObject();
        // QJsonObject has lost the order of the body, so it is recovered from the raw text,
        // following the path data, then errors.
        const QStringList order =
            JsonMemberOrder::names(bodyText, {QStringLiteral("data"), QStringLiteral("errors")});
        for (const QString& name : memberNames(byField, order))
            result.append({name, jsonText(byField.value(name))});
        // An errors object settles the matter even when empty: the caller then gets an empty list,
        // not nullopt, and the other members of data are not looked at.
        return result;
    }
    for (const QString& name :
         memberNames(data, JsonMemberOrder::names(bodyText, {QStringLiteral("data")}))) {
        const QJsonValue value = data.value(name);
        // Only texts are taken here, so numbers, lists and nested objects beside error_code are
        // passed over.
        if (name != QLatin1String("error_code") && value.isString())
            result.append({name, value.toString()});
    }
    if (result.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<ApiResponse> ApiResponse::tryParse(const QJsonValue& value) {
    if (!value.isObject())
        return std::nullopt;
    const QJsonObject envelope = value.toObject();
    const QJsonValue code = envelope.value(QStringLiteral("code"));
    if (!code.isDouble())
        return std::nullopt;
    const double number = code.toDouble();
    // JSON numbers are doubles, so the code must be whole and fit an int before it is converted:
    // 200 passes, 200.5 and 3000000000 do not. Converting a value outside the range would be
    // undefined.
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;

    const QJsonValue msg = envelope.value(QStringLiteral("msg"));
    const QString text = msg.isUndefined() || msg.isNull() ? QString() : jsonText(msg);
    std::optional<QJsonValue> data;
    // Tested with contains(), because value() alone would store an undefined value for a missing
    // key and make it look present.
    if (envelope.contains(QStringLiteral("data")))
        data = envelope.value(QStringLiteral("data"));
    return ApiResponse(int(number), text, data);
}
