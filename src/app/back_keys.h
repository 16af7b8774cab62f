#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The keys that mean "back" on the desktop, for the views: Escape, Alt+Left and the Back key
// some keyboards and mice send. BackKeys.isBack(event.key, event.modifiers) in a key handler.
class BackKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    Q_INVOKABLE static bool isBack(int key, int modifiers);
    // F5 and Ctrl+R: load the shown list again.
    Q_INVOKABLE static bool isRefresh(int key, int modifiers);
};
