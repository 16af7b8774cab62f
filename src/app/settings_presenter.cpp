/*
 * Builds the rows of the settings screen from two sources, the stored desktop settings and the
 * autostart entry, and writes a turned switch back to the one it belongs to. `install` supplies
 * both sources for all presenters. A view's write comes through the rows model's callback to
 * `change`, and `refresh` reads the sources again to renew the rows. A failure to save is shown as
 * a notice.
 */
#include "app/settings_presenter.h"

#include "app/notice_center.h"
#include "desktop/autostart_entry.h"
#include "desktop/desktop_settings.h"
#include "desktop/desktop_texts.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcSettingsPresenter, "SettingsPresenter")

namespace {

using Key = DesktopSettings::Key;

// This switch lives in the autostart entry, not in `DesktopSettings`, so it has a key of its own
// that `change` handles before looking up stored ones.
const QString startWithSessionKey = QStringLiteral("start_with_session");

struct Sources {
    QPointer<DesktopSettings> settings;
    const AutostartEntry* autostart = nullptr;
};

Sources& sources() {
    static Sources installed;
    return installed;
}

// Reverse of `storedName` for the keys listed here. A new switch needs its key in this list too,
// or `change` logs it as unknown and drops the write.
std::optional<Key> storedKey(const QString& key) {
    for (const Key k : {Key::ConnectAtStart, Key::AllowLan, Key::Notifications,
                        Key::NotifyUserDisconnect, Key::CloseQuits}) {
        if (DesktopSettings::storedName(k) == key)
            return k;
    }
    return std::nullopt;
}

void refused() {
    if (NoticeCenter* notices = NoticeCenter::installed())
        notices->showFailure(DesktopTexts::settingNotSaved());
}

} // namespace

SettingsPresenter::SettingsPresenter(QObject* parent)
    : QObject(parent), _rows([this](const QString& key, bool on) { change(key, on); }) {
    // Connected only at construction, so `install` has to run before a presenter is made for it to
    // follow changes.
    if (DesktopSettings* settings = sources().settings)
        connect(settings, &DesktopSettings::changed, this, &SettingsPresenter::refresh);
    refresh();
}

// Neither object is owned. The settings pointer turns null when its object is deleted, but the
// autostart pointer doesn't, so that entry must outlive its use here.
void SettingsPresenter::install(DesktopSettings* settings, const AutostartEntry* autostart) {
    sources() = {settings, autostart};
}

QString SettingsPresenter::title() const {
    return DesktopTexts::settingsTitle();
}

void SettingsPresenter::refresh() {
    DesktopSettings* settings = sources().settings;
    const AutostartEntry* autostart = sources().autostart;
    const auto stored = [settings](Key key, const QString& title, const QString& hint) {
        const bool dependsOnNotifications = key == Key::NotifyUserDisconnect;
        // With notifications off, the user-disconnect switch shows off and fixed even if its
        // stored value is true; that value isn't touched and shows again once notifications are
        // on. The test of `settings` comes first because it may be null.
        const bool available = settings && !(dependsOnNotifications && !settings->notifications());
        return SettingRowsModel::Row{.key = DesktopSettings::storedName(key),
                                     .title = title,
                                     .hint = hint,
                                     .checkedOn = available && settings->value(key),
                                     .changeable = available};
    };
    // The same six keys in the same order each time, so rows are updated in place. Turning
    // notifications off changes two of them: its own and the user-disconnect row.
    _rows.setRows({
        {.key = startWithSessionKey,
         .title = DesktopTexts::startWithSession(),
         .hint = DesktopTexts::startWithSessionHint(),
         .checkedOn = autostart && autostart->isEnabled(),
         .changeable = autostart != nullptr && settings},
        stored(Key::ConnectAtStart, DesktopTexts::connectAtStart(),
               DesktopTexts::connectAtStartHint()),
        stored(Key::AllowLan, DesktopTexts::allowLan(), DesktopTexts::allowLanHint()),
        stored(Key::Notifications, DesktopTexts::notifications(),
               DesktopTexts::notificationsHint()),
        stored(Key::NotifyUserDisconnect, DesktopTexts::notifyUserDisconnect(), QString()),
        stored(Key::CloseQuits, DesktopTexts::closeQuits(), DesktopTexts::closeQuitsHint()),
    });
}

void SettingsPresenter::change(const QString& key, bool on) {
    DesktopSettings* settings = sources().settings;
    if (!settings)
        return;
    if (key == startWithSessionKey) {
        const AutostartEntry* autostart = sources().autostart;
        if (!autostart)
            return;
        // `enable` and `disable` report failure by throwing; it is caught here so that it becomes
        // a notice and doesn't escape into the view's write.
        try {
            on ? autostart->enable() : autostart->disable();
        } catch (const AutostartError& error) {
            qCWarning(lcSettingsPresenter).noquote() << "❌" << error.what();
            refused();
        }
        // The constructor connects to the settings only, so an autostart change is read back by
        // hand, after a failure as well.
        refresh();
        return;
    }
    const std::optional<Key> stored = storedKey(key);
    if (!stored) {
        qCWarning(lcSettingsPresenter).noquote() << "⚠️ no setting named" << key;
        return;
    }
    // After a successful save the rows are renewed when the settings emit `changed`; only a
    // refusal refreshes here.
    if (!settings->setValue(*stored, on)) {
        refused();
        refresh();
    }
}
