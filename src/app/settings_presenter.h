#pragma once

#include <QObject>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

class AutostartEntry;
class DesktopSettings;

// What the settings screen shows and does: one row per choice with its title and hint, whether
// it is on and whether it can be changed now, and the change itself. Starting with the session
// is the autostart entry's presence; the other choices are stored with the preferences.
//   rows: [{key, title, hint}] (fixed), values: {key: {checked, enabled}}
class SettingsPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QVariantList rows READ rows CONSTANT)
    Q_PROPERTY(QVariantMap values READ values NOTIFY changed)
public:
    explicit SettingsPresenter(QObject* parent = nullptr);

    // What every settings screen reads and changes; main (or a test) installs them.
    static void install(DesktopSettings* settings, const AutostartEntry* autostart);

    QString title() const;
    QVariantList rows() const;
    QVariantMap values() const;

    // Turns the row's choice to `on`; a refusal of the file system keeps the old value and
    // shows a red notice.
    Q_INVOKABLE void change(const QString& key, bool on);

signals:
    void changed();
};
