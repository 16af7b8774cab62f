#pragma once

#include <QJsonObject>
#include <QString>

class Database;

// The remote configuration the version gate reads: defaults, overridden by the seeded object,
// whose optional "platforms" member overrides fields per platform name.
namespace MobileConfig {
QJsonObject forPlatform(Database& db, const QString& platform);
// Checks a seed object; gives an error text, empty when it is usable.
QString check(const QJsonObject& seed);
void store(Database& db, const QJsonObject& seed);
} // namespace MobileConfig
