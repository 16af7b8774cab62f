/*
 * Keeps texts by key in a QSettings file and pushes each change to disk before returning. Both
 * writeText and remove change the QSettings object first and then go through flush, which syncs
 * and turns an access error into PreferencesWriteError. Reads use that same object, so they see
 * earlier writes at once.
 */
#include "platform/preferences_store.h"

#include <QLoggingCategory>
#include <QMetaType>
#include <QSettings>

Q_LOGGING_CATEGORY(lcPreferencesStore, "PreferencesStore")

std::shared_ptr<PreferencesStore> PreferencesStore::open() {
    return std::shared_ptr<PreferencesStore>(new PreferencesStore(
        std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                    QStringLiteral("Zelmora"), QStringLiteral("ZelmoraVPN"))));
}

PreferencesStore::PreferencesStore(const QString& filePath)
    : PreferencesStore(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {}

PreferencesStore::PreferencesStore(std::unique_ptr<QSettings> settings)
    : _settings(std::move(settings)) {
    if (_settings->status() != QSettings::NoError)
        qCWarning(lcPreferencesStore).noquote()
            << "⚠️ unreadable preferences, starting empty:" << _settings->fileName();
}

PreferencesStore::~PreferencesStore() = default;

std::optional<QString> PreferencesStore::readText(const QString& key) const {
    const QVariant value = _settings->value(key);
    // An absent key yields an invalid QVariant, so it ends here just like a value of another type,
    // such as an unquoted a,b in an INI file, which loads as a string list.
    if (value.metaType().id() != QMetaType::QString)
        return std::nullopt;
    return value.toString();
}

void PreferencesStore::writeText(const QString& key, const QString& value) {
    _settings->setValue(key, value);
    flush(key);
}

void PreferencesStore::remove(const QString& key) {
    _settings->remove(key);
    flush(key);
}

QString PreferencesStore::fileName() const {
    return _settings->fileName();
}

void PreferencesStore::flush(const QString& key) {
    _settings->sync();
    // sync() returns nothing, so the status is the only sign of failure; a format error does not
    // throw.
    if (_settings->status() == QSettings::AccessError) {
        qCWarning(lcPreferencesStore).noquote()
            << "❌ could not write" << key << "to" << _settings->fileName();
        throw PreferencesWriteError("preferences could not be written");
    }
}
