/*
 * Reads the remote configuration from JSON. The two switches must be real booleans or the whole
 * object is refused; the other fields fall back to 0 or to no value, so one bad field does not
 * lose the rest.
 */
#include "models/app_version_config.h"

#include "utils/errors/format_exception.h"
#include "utils/text/json_fields.h"

namespace {

qint64 _int(const QJsonValue& value) {
    // Zero is also what the struct's build fields start with, so an unusable number looks the same
    // as an unset one.
    return JsonFields::truncatedNumber(value).value_or(0);
}

std::optional<QString> _text(const QJsonValue& value) {
    if (!value.isString())
        return std::nullopt;
    const QString trimmed = value.toString().trimmed();
    // Blank text counts as absent: a store_url of two spaces gives nullopt.
    return trimmed.isEmpty() ? std::nullopt : std::optional(trimmed);
}

} // namespace

AppVersionConfig AppVersionConfig::fromJson(const QJsonObject& json) {
    const QJsonValue isActive = json.value(QStringLiteral("is_active"));
    const QJsonValue maintenanceEnabled = json.value(QStringLiteral("maintenance_enabled"));
    // A missing key fails as well, since an undefined value is not a boolean; so do 1 and "true".
    if (!isActive.isBool() || !maintenanceEnabled.isBool())
        throw FormatException(QStringLiteral("Malformed mobile config"));

    AppVersionConfig config;
    config.isActive = isActive.toBool();
    config.minBuild = _int(json.value(QStringLiteral("min_build")));
    config.latestBuild = _int(json.value(QStringLiteral("latest_build")));
    config.minVersionName = _text(json.value(QStringLiteral("min_version_name")));
    config.latestVersionName = _text(json.value(QStringLiteral("latest_version_name")));
    config.storeUrl = _text(json.value(QStringLiteral("store_url")));
    config.maintenanceEnabled = maintenanceEnabled.toBool();
    const QJsonValue message = json.value(QStringLiteral("maintenance_message"));
    // The message is an object keyed by language. A plain string in its place leaves the message
    // unset.
    if (message.isObject())
        config.maintenanceMessage = _text(message.toObject().value(QStringLiteral("ar")));
    return config;
}
