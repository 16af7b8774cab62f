#pragma once

#include "models/active_connection.h"
#include "platform/preferences_store.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

// What the application remembers across restarts in the preferences store: the selected server,
// the record of an active connection and the user's own DNS servers. Every operation is
// asynchronous so callers do not depend on the store answering at once.
class ServerPreferences {
public:
    explicit ServerPreferences(std::shared_ptr<PreferencesStore> store);
    virtual ~ServerPreferences() = default;

    // The code of the last server the user selected, or none.
    QCoro::Task<std::optional<QString>> readSelectedCode();
    QCoro::Task<void> writeSelectedCode(QString code);

    // The record of the active connection, stored as JSON text.
    QCoro::Task<void> writeConnection(ActiveConnection connection);
    // None when absent. A record that cannot be read back is removed and counts as none.
    QCoro::Task<std::optional<ActiveConnection>> readConnection();
    QCoro::Task<void> clearConnection();

    // The DNS servers the user chose (DnsChoice); empty for the server's own.
    QCoro::Task<QStringList> readDnsServers();

    static inline const QString selectedServerCodeKey = QStringLiteral("selected_server_code");
    static inline const QString activeConnectionKey = QStringLiteral("active_connection");

protected:
    std::shared_ptr<PreferencesStore> _store;
};
