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

const QString startWithSessionKey = QStringLiteral("start_with_session");

struct Sources {
    QPointer<DesktopSettings> settings;
    const AutostartEntry* autostart = nullptr;
};

Sources& sources() {
    static Sources installed;
    return installed;
}

QVariantMap row(const QString& key, const QString& title, const QString& hint) {
    return {{QStringLiteral("key"), key},
            {QStringLiteral("title"), title},
            {QStringLiteral("hint"), hint}};
}

QVariantMap value(bool on, bool enabled = true) {
    return {{QStringLiteral("checked"), on}, {QStringLiteral("enabled"), enabled}};
}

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

SettingsPresenter::SettingsPresenter(QObject* parent) : QObject(parent) {
    if (DesktopSettings* settings = sources().settings)
        connect(settings, &DesktopSettings::changed, this, &SettingsPresenter::changed);
}

void SettingsPresenter::install(DesktopSettings* settings, const AutostartEntry* autostart) {
    sources() = {settings, autostart};
}

QString SettingsPresenter::title() const {
    return DesktopTexts::settingsTitle();
}

QVariantList SettingsPresenter::rows() const {
    const auto name = &DesktopSettings::storedName;
    return {
        row(startWithSessionKey, DesktopTexts::startWithSession(),
            DesktopTexts::startWithSessionHint()),
        row(name(Key::ConnectAtStart), DesktopTexts::connectAtStart(),
            DesktopTexts::connectAtStartHint()),
        row(name(Key::AllowLan), DesktopTexts::allowLan(), DesktopTexts::allowLanHint()),
        row(name(Key::Notifications), DesktopTexts::notifications(),
            DesktopTexts::notificationsHint()),
        row(name(Key::NotifyUserDisconnect), DesktopTexts::notifyUserDisconnect(), QString()),
        row(name(Key::CloseQuits), DesktopTexts::closeQuits(), DesktopTexts::closeQuitsHint()),
    };
}

QVariantMap SettingsPresenter::values() const {
    DesktopSettings* settings = sources().settings;
    const AutostartEntry* autostart = sources().autostart;
    const auto name = &DesktopSettings::storedName;
    QVariantMap values{{startWithSessionKey, value(autostart && autostart->isEnabled(),
                                                   autostart != nullptr && settings)}};
    for (const Key key : {Key::ConnectAtStart, Key::AllowLan, Key::Notifications,
                          Key::NotifyUserDisconnect, Key::CloseQuits})
        values.insert(name(key), settings ? value(settings->value(key)) : value(false, false));
    if (settings && !settings->notifications())
        values.insert(name(Key::NotifyUserDisconnect), value(false, false));
    return values;
}

void SettingsPresenter::change(const QString& key, bool on) {
    DesktopSettings* settings = sources().settings;
    if (!settings)
        return;
    if (key == startWithSessionKey) {
        const AutostartEntry* autostart = sources().autostart;
        if (!autostart)
            return;
        try {
            on ? autostart->enable() : autostart->disable();
        } catch (const AutostartError& error) {
            qCWarning(lcSettingsPresenter).noquote() << "❌" << error.what();
            refused();
        }
        emit changed();
        return;
    }
    const std::optional<Key> stored = storedKey(key);
    if (!stored) {
        qCWarning(lcSettingsPresenter).noquote() << "⚠️ no setting named" << key;
        return;
    }
    if (!settings->setValue(*stored, on)) {
        refused();
        emit changed();
    }
}
