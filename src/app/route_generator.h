#pragma once

#include "app/installed_singleton.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

// Turns a route name handed in from outside (a zelmora:// link opened on the desktop) into the
// screen to push:
//   {"screen": "register", "properties": {"registrationKey", "firstName", "lastName"}}
//   {"screen": "registerIntro"}                                              the route, no key
//   {"screen": "rootGate"}                                                   anything else
// The key goes to the account form's submission only; nothing here logs it.
class RouteGenerator : public QObject, public InstalledSingleton<RouteGenerator> {
    Q_OBJECT
    QML_NAMED_ELEMENT(Routes)
    QML_SINGLETON
public:
    explicit RouteGenerator(QObject* parent);

    static QVariantMap routeFor(const QString& name);

    // Asks the navigator to open `name`'s screen.
    Q_INVOKABLE void open(const QString& name);

signals:
    void routeRequested(const QVariantMap& route);
};
