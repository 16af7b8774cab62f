#pragma once

#include "app/installed_singleton.h"
#include "utils/async/clock.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <memory>

// The transient notice at the bottom of the window: one at a time, each replacing the one on
// screen, hidden after four seconds. Gold for information, red for failures.
class NoticeCenter : public QObject, public InstalledSingleton<NoticeCenter> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Notices)
    QML_SINGLETON
    Q_PROPERTY(QString text READ text NOTIFY changed)
    Q_PROPERTY(bool failure READ failure NOTIFY changed)
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    // Counts notices shown, so the view can replay its entrance for a replacing notice.
    Q_PROPERTY(int serial READ serial NOTIFY changed)
public:
    static constexpr std::chrono::milliseconds showDuration{4000};

    // No default construction: QML must get the installed instance, not a fresh one.
    explicit NoticeCenter(Clock& clock, QObject* parent = nullptr);

    QString text() const { return _text; }
    bool failure() const { return _failure; }
    bool shown() const { return _shown; }
    int serial() const { return _serial; }

    Q_INVOKABLE void showInfo(const QString& text) { show(text, false); }
    Q_INVOKABLE void showFailure(const QString& text) { show(text, true); }
    Q_INVOKABLE void hide();

signals:
    void changed();

private:
    void show(const QString& text, bool failure);

    std::unique_ptr<Timer> _timer;
    QString _text;
    bool _failure = false;
    bool _shown = false;
    int _serial = 0;
};
