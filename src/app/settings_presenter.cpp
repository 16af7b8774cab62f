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

QVariantMap row(const QString& key, const QString& title, const QString& hint, bool on,
                bool enabled = true) {
    return {{QStringLiteral("key"), key},
            {QStringLiteral("title"), title},
            {QStringLiteral("hint"), hint},
            {QStringLiteral("checked"), on},
            {QStringLiteral("enabled"), enabled}};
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
        notices->showFailure(DesktopTexts::settingNotSaved);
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
    return DesktopTexts::settingsTitle;
}

QVariantList SettingsPresenter::rows() const {
    DesktopSettings* settings = sources().settings;
    const AutostartEntry* autostart = sources().autostart;
    if (!settings)
        return {};
    const auto name = &DesktopSettings::storedName;
    const bool notifications = settings->notifications();
    return {
        row(startWithSessionKey, DesktopTexts::startWithSession, DesktopTexts::startWithSessionHint,
            autostart && autostart->isEnabled(), autostart != nullptr),
        row(name(Key::ConnectAtStart), DesktopTexts::connectAtStart,
            DesktopTexts::connectAtStartHint, settings->connectAtStart()),
        row(name(Key::AllowLan), DesktopTexts::allowLan, DesktopTexts::allowLanHint,
            settings->allowLan()),
        row(name(Key::Notifications), DesktopTexts::notifications, DesktopTexts::notificationsHint,
            notifications),
        row(name(Key::NotifyUserDisconnect), DesktopTexts::notifyUserDisconnect, QString(),
            notifications && settings->notifyUserDisconnect(), notifications),
        row(name(Key::CloseQuits), DesktopTexts::closeQuits, DesktopTexts::closeQuitsHint,
            settings->closeQuits()),
    };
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
