#pragma once

#include "app/installed_singleton.h"

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

// Turns a route name handed in from outside (a zelmora:// link opened on the desktop) into the
// screen to push: the account form with the link's key and names for a route with a usable key, the
// registration's introduction for the route without one, a fresh root gate for anything else. The
// key goes to the account form's submission only; nothing here logs it.
class RouteGenerator : public QObject, public InstalledSingleton<RouteGenerator> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Routes)
    QML_SINGLETON
public:
    enum Screen { RootGate, RegisterIntro, Register };
    Q_ENUM(Screen)

    struct Route {
        Screen screen = RootGate;
        // What the account form is given.
        QString registrationKey{};
        QString firstName{};
        QString lastName{};
    };

    explicit RouteGenerator(QObject* parent);

    static Route routeFor(const QString& name);

    // Asks the navigator to open `name`'s screen.
    Q_INVOKABLE void open(const QString& name);

signals:
    // For the account form, the key and the names it starts with; empty for the others.
    void routeRequested(RouteGenerator::Screen screen, const QString& registrationKey,
                        const QString& firstName, const QString& lastName);
};
