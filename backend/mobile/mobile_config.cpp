/*
 * Builds the configuration for a platform by laying the stored seed over built-in defaults, and
 * that platform's own entry over both. store writes the seed whole under one setting and does not
 * validate it, so check has to come first. The layers are merged at each read, not when the seed
 * is stored.
 */
#include "mobile/mobile_config.h"

#include "storage/database.h"

#include <QJsonDocument>

namespace {
constexpr auto settingName = "mobile_config";

QJsonObject defaults() {
    return {{"is_active", true},
            {"min_build", 1},
            {"latest_build", 1},
            {"min_version_name", "1.0.0"},
            {"latest_version_name", "1.0.0"},
            {"store_url", "https://zelmora.app/download"},
            {"maintenance_enabled", false},
            {"maintenance_message", QJsonValue::Null}};
}

// Replaces whole values, so a maintenance_message object is not merged language by language, and a
// null in the source overrides too. "platforms" is left out to keep the overrides out of the
// answer.
void overlay(QJsonObject& target, const QJsonObject& source) {
    for (auto it = source.begin(); it != source.end(); ++it) {
        if (it.key() != u"platforms")
            target.insert(it.key(), it.value());
    }
}

QString checkFields(const QJsonObject& fields) {
    for (const char* key : {"is_active", "maintenance_enabled"}) {
        if (fields.contains(QLatin1String(key)) && !fields.value(QLatin1String(key)).isBool())
            return QStringLiteral("%1 must be a boolean").arg(QLatin1String(key));
    }
    for (const char* key : {"min_build", "latest_build"}) {
        const QJsonValue value = fields.value(QLatin1String(key));
        if (fields.contains(QLatin1String(key)) && (!value.isDouble() || value.toDouble() < 0))
            return QStringLiteral("%1 must be a number").arg(QLatin1String(key));
    }
    // A missing field reads as undefined, which is neither null nor an object, hence the test with
    // contains.
    const QJsonValue message = fields.value("maintenance_message");
    if (fields.contains("maintenance_message") && !message.isNull() && !message.isObject())
        return "maintenance_message must be an object of language to text, or null";
    return {};
}
} // namespace

// With min_build 5 in the seed and 7 under platforms.ios, "ios" gets 7, other platforms 5, and an
// unseeded latest_build stays 1. Unreadable JSON or an unlisted platform yields an empty object,
// which changes nothing.
QJsonObject MobileConfig::forPlatform(Database& db, const QString& platform) {
    QJsonObject config = defaults();
    const QJsonObject seeded = QJsonDocument::fromJson(db.setting(settingName).toUtf8()).object();
    overlay(config, seeded);
    overlay(config, seeded.value("platforms").toObject().value(platform).toObject());
    return config;
}

QString MobileConfig::check(const QJsonObject& seed) {
    if (QString error = checkFields(seed); !error.isEmpty())
        return error;
    const QJsonValue platforms = seed.value("platforms");
    // Only a missing member passes here; an explicit null goes on to be refused as not an object.
    if (platforms.isUndefined())
        return {};
    if (!platforms.isObject())
        return "platforms must be an object";
    const QJsonObject byName = platforms.toObject();
    for (auto it = byName.begin(); it != byName.end(); ++it) {
        if (!it.value().isObject())
            return "each platform entry must be an object";
        if (QString error = checkFields(it.value().toObject()); !error.isEmpty())
            return it.key() + ": " + error;
    }
    return {};
}

void MobileConfig::store(Database& db, const QJsonObject& seed) {
    db.setSetting(settingName,
                  QString::fromUtf8(QJsonDocument(seed).toJson(QJsonDocument::Compact)));
}
