#pragma once

#include <QPointer>
#include <QQmlEngine>

// A QML singleton whose one instance is made and owned by C++ (main, or a test) and installed
// before the views load; QML gets that instance and never deletes it. The class must not be
// default-constructible, or QML would make its own instance instead of asking create().
template <typename T> class InstalledSingleton {
public:
    static void install(T* instance) { slot() = instance; }
    static T* installed() { return slot(); }
    static T* create(QQmlEngine*, QJSEngine*) {
        T* instance = slot();
        if (instance)
            QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
        return instance;
    }

private:
    static QPointer<T>& slot() {
        static QPointer<T> instance;
        return instance;
    }
};
