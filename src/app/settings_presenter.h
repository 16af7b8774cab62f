#pragma once

#include "app/setting_rows_model.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class AutostartEntry;
class DesktopSettings;

// What the settings screen shows and does: one row per choice with its title and hint, whether
// it is on and whether it can be changed now, and the change itself. Starting with the session
// is the autostart entry's presence; the other choices are stored with the preferences.
class SettingsPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(SettingRowsModel* rows READ rows CONSTANT)
public:
    explicit SettingsPresenter(QObject* parent = nullptr);

    // What every settings screen reads and changes; main (or a test) installs them.
    static void install(DesktopSettings* settings, const AutostartEntry* autostart);

    QString title() const;
    SettingRowsModel* rows() { return &_rows; }

    // Turns the row's choice to `on`; a refusal of the file system keeps the old value and
    // shows a red notice.
    void change(const QString& key, bool on);

private:
    void refresh();

    SettingRowsModel _rows;
};
