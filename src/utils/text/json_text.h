#pragma once

#include <QJsonValue>
#include <QString>

// The text form of a JSON value as lenient readers use it: texts as they are, whole numbers
// without a fraction ("3", not "3.0"), true/false, null as "null", objects and arrays as compact
// JSON. Undefined gives empty text.
QString jsonText(const QJsonValue& value);

// A short name of the value's JSON type for messages: "object", "list", "text", "number",
// "boolean", "null" or "nothing".
QString jsonTypeName(const QJsonValue& value);
