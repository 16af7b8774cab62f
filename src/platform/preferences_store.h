#pragma once

#include <QString>

#include <memory>
#include <optional>
#include <stdexcept>

class QSettings;

// A preferences write the platform could not make durable.
class PreferencesWriteError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The persistent store of texts by key: a QSettings file per user (under XDG_CONFIG_HOME on
// Linux). Holds only what may sit in clear on disk; secrets belong in the secure store.
class PreferencesStore {
public:
    // The application's own store.
    static std::shared_ptr<PreferencesStore> open();
    // A store in the given file (INI format).
    explicit PreferencesStore(const QString& filePath);
    ~PreferencesStore();
    PreferencesStore(const PreferencesStore&) = delete;
    PreferencesStore& operator=(const PreferencesStore&) = delete;

    // The text under `key`; none when absent or not a text.
    std::optional<QString> readText(const QString& key) const;
    // Written through to disk; throws PreferencesWriteError when that fails.
    void writeText(const QString& key, const QString& value);
    void remove(const QString& key);

    QString fileName() const;

private:
    explicit PreferencesStore(std::unique_ptr<QSettings> settings);
    void flush(const QString& key);

    std::unique_ptr<QSettings> _settings;
};
