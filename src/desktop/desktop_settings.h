#pragma once

#include "platform/preferences_store.h"

#include <QObject>
#include <QString>

#include <memory>

// The user's choices about how the client lives on the desktop, kept with the other preferences
// as "true"/"false" texts. A value that is missing or not one of those reads as the default, so
// a damaged file never changes behaviour in a surprising way.
class DesktopSettings : public QObject {
    Q_OBJECT
public:
    enum class Key {
        ConnectAtStart,       // connect to the last server when the client starts (off)
        AllowLan,             // the local network stays reachable while connected (on)
        Notifications,        // desktop notifications at all (on)
        NotifyUserDisconnect, // a notification also when the user disconnects (off)
        CloseQuits,           // closing the window ends the client instead of hiding it (off)
        TrayHintShown,        // the "still running in the tray" notification was given (off)
    };

    explicit DesktopSettings(std::shared_ptr<PreferencesStore> store, QObject* parent = nullptr);

    bool value(Key key) const;
    // Written through to disk; false (with the old value kept) when the store refused it.
    bool setValue(Key key, bool on);

    bool connectAtStart() const { return value(Key::ConnectAtStart); }
    bool allowLan() const { return value(Key::AllowLan); }
    bool notifications() const { return value(Key::Notifications); }
    bool notifyUserDisconnect() const { return value(Key::NotifyUserDisconnect); }
    bool closeQuits() const { return value(Key::CloseQuits); }
    bool trayHintShown() const { return value(Key::TrayHintShown); }

    static QString storedName(Key key);
    static bool defaultValue(Key key);

    const std::shared_ptr<PreferencesStore>& store() const { return _store; }

signals:
    void changed(DesktopSettings::Key key);

private:
    std::shared_ptr<PreferencesStore> _store;
};
