/*
 * Maps each setting to a named text in the preferences store and back. Nothing is cached: every
 * getter goes through value(), which reads the store and falls back to the default, while
 * setValue() writes first and announces the change afterwards.
 */
#include "desktop/desktop_settings.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcDesktopSettings, "DesktopSettings")

namespace {

const QString trueText = QStringLiteral("true");
const QString falseText = QStringLiteral("false");

} // namespace

DesktopSettings::DesktopSettings(std::shared_ptr<PreferencesStore> store, QObject* parent)
    : QObject(parent), _store(std::move(store)) {}

// These names are the keys in the store; renaming one makes a saved choice read as missing, and so
// as its default.
QString DesktopSettings::storedName(Key key) {
    switch (key) {
    case Key::ConnectAtStart:
        return QStringLiteral("connect_at_start");
    case Key::AllowLan:
        return QStringLiteral("allow_lan");
    case Key::Notifications:
        return QStringLiteral("notifications");
    case Key::NotifyUserDisconnect:
        return QStringLiteral("notify_user_disconnect");
    case Key::CloseQuits:
        return QStringLiteral("close_quits");
    case Key::TrayHintShown:
        return QStringLiteral("tray_hint_shown");
    }
    return QString();
}

bool DesktopSettings::defaultValue(Key key) {
    return key == Key::AllowLan || key == Key::Notifications;
}

bool DesktopSettings::value(Key key) const {
    const std::optional<QString> stored = _store->readText(storedName(key));
    if (!stored)
        return defaultValue(key);
    // The match is exact: a stored "True" or "1" for CloseQuits is logged and reads as false,
    // while for AllowLan it reads as true.
    if (*stored == trueText)
        return true;
    if (*stored == falseText)
        return false;
    qCWarning(lcDesktopSettings).noquote()
        << "⚠️ unreadable value of" << storedName(key) << "→ default" << defaultValue(key);
    return defaultValue(key);
}

bool DesktopSettings::setValue(Key key, bool on) {
    // Only PreferencesWriteError becomes a false result; other exceptions reach the caller.
    try {
        _store->writeText(storedName(key), on ? trueText : falseText);
    } catch (const PreferencesWriteError& error) {
        qCWarning(lcDesktopSettings).noquote()
            << "❌ could not save" << storedName(key) << ":" << error.what();
        return false;
    }
    qCInfo(lcDesktopSettings).noquote() << "✅" << storedName(key) << "→" << on;
    // Emitted for every successful write, even when the value was already the same.
    emit changed(key);
    return true;
}
