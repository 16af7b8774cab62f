#pragma once

#include "app/installed_singleton.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Turns a route name handed in from outside (a zelmora:// link opened on the desktop) into the
// screen to push: the account form with {registrationKey, firstName, lastName} for a route with
// a usable key, the registration's introduction for the route without one, a fresh root gate
// for anything else. The key goes to the account form's submission only; nothing here logs it.
class RouteGenerator : public QObject, public InstalledSingleton<RouteGenerator> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Routes)
    QML_SINGLETON
public:
    enum Screen { RootGate, RegisterIntro, Register };
    Q_ENUM(Screen)

    struct Route {
        Screen screen = RootGate;
        // What the screen is given.
        QVariantMap properties{};
    };

    explicit RouteGenerator(QObject* parent);

    static Route routeFor(const QString& name);

    // Asks the navigator to open `name`'s screen.
    Q_INVOKABLE void open(const QString& name);

signals:
    void routeRequested(RouteGenerator::Screen screen, const QVariantMap& properties);
};
