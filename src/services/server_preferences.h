#pragma once

#include "platform/preferences_store.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// What the application remembers across restarts in the preferences store: the selected server
// and the record of an active connection. Every operation is asynchronous so callers do not
// depend on the store answering at once.
class ServerPreferences {
public:
    explicit ServerPreferences(std::shared_ptr<PreferencesStore> store);
    virtual ~ServerPreferences() = default;

    // The code of the last server the user selected, or none.
    QCoro::Task<std::optional<QString>> readSelectedCode();
    QCoro::Task<void> writeSelectedCode(QString code);

    static inline const QString selectedServerCodeKey = QStringLiteral("selected_server_code");

protected:
    std::shared_ptr<PreferencesStore> _store;
};
