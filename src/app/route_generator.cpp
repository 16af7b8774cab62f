/*
 * Static parsing sorts a route name into one of three targets, and `open` passes the result on as
 * a signal.
 */
#include "app/route_generator.h"

#include "utils/links/register_deep_link.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRouteGenerator, "RouteGenerator")

RouteGenerator::RouteGenerator(QObject* parent) : QObject(parent) {}

RouteGenerator::Route RouteGenerator::routeFor(const QString& name) {
    if (const std::optional<RegisterDeepLink> link = RegisterDeepLink::tryParse(name)) {
        return {Register, link->key(), link->firstName(), link->lastName()};
    }
    // Tested after the parse, so a register route that yields no link opens the introduction, with
    // key and names left empty.
    if (RegisterDeepLink::isRegisterRoute(name))
        return {RegisterIntro};
    return {RootGate};
}

void RouteGenerator::open(const QString& name) {
    const Route route = routeFor(name);
    // The screen only: a route name may carry a registration key.
    qCInfo(lcRouteGenerator) << "➡️ route to" << route.screen;
    emit routeRequested(route.screen, route.registrationKey, route.firstName, route.lastName);
}
