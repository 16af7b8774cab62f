#include "models/api_response.h"

#include "utils/format_exception.h"
#include "utils/json_text.h"

#include <cmath>
#include <limits>

namespace {
const QJsonValue& orUndefined(const std::optional<QJsonValue>& value) {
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
    if (code.isUndefined() || code.isNull())
        return std::nullopt;
    return jsonText(code);
}

std::optional<QMap<QString, QString>> ApiResponse::fieldErrors() const {
    if (!_data || !_data->isObject())
        return std::nullopt;
    const QJsonObject data = _data->toObject();
    QMap<QString, QString> result;
    const QJsonValue errors = data.value(QStringLiteral("errors"));
    if (errors.isObject()) {
        const QJsonObject byField = errors.toObject();
        for (auto it = byField.begin(); it != byField.end(); ++it)
            result.insert(it.key(), jsonText(it.value()));
        return result;
    }
    for (auto it = data.begin(); it != data.end(); ++it) {
        if (it.key() != QLatin1String("error_code") && it.value().isString())
            result.insert(it.key(), it.value().toString());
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
    if (std::trunc(number) != number || number < std::numeric_limits<int>::min() ||
        number > std::numeric_limits<int>::max())
        return std::nullopt;

    const QJsonValue msg = envelope.value(QStringLiteral("msg"));
    const QString text = msg.isUndefined() || msg.isNull() ? QString() : jsonText(msg);
    std::optional<QJsonValue> data;
    if (envelope.contains(QStringLiteral("data")))
        data = envelope.value(QStringLiteral("data"));
    return ApiResponse(int(number), text, data);
}
