#pragma once

#include "app/screen_holder.h"
#include "bloc/register/register_link_cubit.h"

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

// The registration introduction's side in C++: the Telegram button's progress and what the bot
// link's outcome means. A ready link opens in Telegram through the link actions, a failure shows
// its text as a red notice; either way the holder goes back to its first state, so the button
// can be pressed again at once. It has the screen's own RegisterLinkCubit.
class RegisterIntroPresenter : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
public:
    explicit RegisterIntroPresenter(QObject* parent = nullptr);

    // The holder it reads and drives (the screen's own unless set here).
    void setLink(RegisterLinkCubit* link);
    RegisterLinkCubit* link() const { return _link; }

    bool loading() const;

    // Fetches the bot link; nothing while a fetch runs.
    Q_INVOKABLE void requestLink();

signals:
    void changed();

private:
    void follow();

    ScreenHolder<RegisterLinkCubit> _own;
    QPointer<RegisterLinkCubit> _link;
};
