#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The backend's remote configuration for this platform's builds.
struct AppVersionConfig {
    bool isActive = false;
    qint64 minBuild = 0;
    qint64 latestBuild = 0;
    std::optional<QString> minVersionName;
    std::optional<QString> latestVersionName;
    std::optional<QString> storeUrl;
    bool maintenanceEnabled = false;
    // The Arabic maintenance text.
    std::optional<QString> maintenanceMessage;

    // Throws FormatException("Malformed mobile config") when "is_active" or
    // "maintenance_enabled" is not a JSON boolean; every other field is read leniently.
    static AppVersionConfig fromJson(const QJsonObject& json);

    bool operator==(const AppVersionConfig&) const = default;
};
