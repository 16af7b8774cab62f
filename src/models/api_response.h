#pragma once

#include "utils/errors/field_errors.h"
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <QString>

#include <optional>

// The backend's envelope {"code", "msg", "data"}.
class ApiResponse {
public:
    ApiResponse(int code, QString msg, std::optional<QJsonValue> data = std::nullopt);

    int code() const { return _code; }
    const QString& msg() const { return _msg; }
    // Absent when the envelope had no "data" key; a JSON null is present.
    const std::optional<QJsonValue>& data() const { return _data; }

    // Throw FormatException when data is not an object / array.
    QJsonObject dataAsMap() const;
    QJsonArray dataAsList() const;
    std::optional<QString> errorCode() const;
    // The texts by field: the members of data.errors when that is an object, else the text
    // members of data beside error_code. In the order `bodyText` (the body this envelope was
    // read from) lists them; without it, sorted by name.
    std::optional<FieldErrors> fieldErrors(const QByteArray& bodyText = {}) const;

    // Reads the envelope out of a decoded body; none when it is not one. Never fails.
    static std::optional<ApiResponse> tryParse(const QJsonValue& value);

    bool operator==(const ApiResponse&) const = default;

private:
    int _code;
    QString _msg;
    std::optional<QJsonValue> _data;
};
