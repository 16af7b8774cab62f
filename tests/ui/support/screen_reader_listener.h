#pragma once

#include <QList>
#include <QProcess>
#include <QString>

// A screen reader's ear on the accessibility bus: screen_reader_listener.py listening to this
// application over AT-SPI, as a reader does. Needs the xcb platform, a D-Bus session that can
// start the accessibility bus, and the application's bridge switched on
// (QT_LINUX_ACCESSIBILITY_ALWAYS_ON).
class ScreenReaderListener {
public:
    // One event as the listener read it: where it came from and what that object read then.
    struct Heard {
        QString event;
        QString role;
        QString name;
        QString description;
        int detail = 0;
    };

    ~ScreenReaderListener();

    // Starts listening to this application; true once the listener is ready. Runs the event loop
    // meanwhile, since the listener's calls are answered by this application.
    bool start();
    // Why start() failed, with what the listener said.
    QString failure() const { return _failure; }

    // Everything heard since the last forget().
    QList<Heard> heard();
    void forget();
    // Whether an object of this role announced that its name changed, and read as `name`.
    bool heardNameChange(const QString& role, const QString& name);
    // Whether an object of this role, name and description announced that it shows.
    bool heardShown(const QString& role, const QString& name, const QString& description);
    // What was heard, one line each, for a failure message.
    QString transcript();

private:
    void readLines();

    QProcess _process;
    QByteArray _pending;
    QList<Heard> _heard;
    bool _ready = false;
    QString _failure;
};
