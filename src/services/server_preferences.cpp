#include "services/server_preferences.h"

ServerPreferences::ServerPreferences(std::shared_ptr<PreferencesStore> store)
    : _store(std::move(store)) {}

QCoro::Task<std::optional<QString>> ServerPreferences::readSelectedCode() {
    co_return _store->readText(selectedServerCodeKey);
}

QCoro::Task<void> ServerPreferences::writeSelectedCode(QString code) {
    _store->writeText(selectedServerCodeKey, code);
    co_return;
}
