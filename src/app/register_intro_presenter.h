#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The registration introduction's side in C++: the Telegram button's progress and what the bot
// link's outcome means. A ready link opens in Telegram through the link actions, a failure shows
// its text as a red notice; either way the holder goes back to its first state, so the button
// can be pressed again at once.
class RegisterIntroPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QObject* link READ link WRITE setLink NOTIFY linkChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    explicit RegisterIntroPresenter(QObject* parent = nullptr);

    QObject* link() const { return _link; }
    void setLink(QObject* link);

    bool loading() const;

    // Fetches the bot link; nothing while a fetch runs.
    Q_INVOKABLE void requestLink();

signals:
    void linkChanged();
    void changed();

private:
    void follow();

    QPointer<QObject> _link;
};
