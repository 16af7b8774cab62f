/*
 * Maps a route name to the screen to push and that screen's properties. routeFor decides without
 * side effects; open logs the screen's name and hands the whole map to listeners of
 * routeRequested.
 */
#include "app/route_generator.h"

#include "utils/links/register_deep_link.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRouteGenerator, "RouteGenerator")

RouteGenerator::RouteGenerator(QObject* parent) : QObject(parent) {}

QVariantMap RouteGenerator::routeFor(const QString& name) {
    // A link that parses fully is tried first, since it carries the key the form needs. A register
    // route that does not parse falls through to the introduction, and any other name to the root
    // gate.
    if (const std::optional<RegisterDeepLink> link = RegisterDeepLink::tryParse(name)) {
        return {{QStringLiteral("screen"), QStringLiteral("register")},
                {QStringLiteral("properties"),
                 QVariantMap{{QStringLiteral("registrationKey"), link->key()},
                             {QStringLiteral("firstName"), link->firstName()},
                             {QStringLiteral("lastName"), link->lastName()}}}};
    }
    if (RegisterDeepLink::isRegisterRoute(name))
        return {{QStringLiteral("screen"), QStringLiteral("registerIntro")}};
    return {{QStringLiteral("screen"), QStringLiteral("rootGate")}};
}

void RouteGenerator::open(const QString& name) {
    const QVariantMap route = routeFor(name);
    // The screen only: a route name may carry a registration key.
    qCInfo(lcRouteGenerator).noquote() << "➡️ route to" << route.value("screen").toString();
    emit routeRequested(route);
}
