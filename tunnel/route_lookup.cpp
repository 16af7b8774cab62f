/*
 * Asks the ip tool for routing decisions and gateway routes and reads its JSON answers. get and
 * mainGatewayRoutes run the command, while parseDecision and parseGatewayRoutes only read bytes
 * and can be used without running anything. A failed command gives a default decision or an empty
 * list, not an error.
 */
#include "route_lookup.h"

#include "command_runner.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace RouteLookup {

namespace {
const QString ip = QStringLiteral("ip");
} // namespace

std::optional<Decision> parseDecision(const QByteArray& json) {
    // Text that is not JSON gives an empty array here and so no decision.
    const QJsonArray answers = QJsonDocument::fromJson(json).array();
    if (answers.isEmpty() || !answers.first().isObject())
        return std::nullopt;
    const QJsonObject first = answers.first().toObject();
    Decision decision;
    decision.device = first.value(QStringLiteral("dev")).toString();
    decision.routed = !decision.device.isEmpty();
    // A directly reachable address has no gateway in the answer; the field then stays null.
    if (const auto gateway =
            NetValues::parseAddress(first.value(QStringLiteral("gateway")).toString()))
        decision.gateway = *gateway;
    return decision;
}

Decision get(const QHostAddress& address, std::optional<quint32> mark) {
    QStringList arguments{QStringLiteral("-j"), QStringLiteral("route"), QStringLiteral("get"),
                          address.toString()};
    if (mark)
        arguments << QStringLiteral("mark") << QString::number(*mark);
    const CommandResult result = CommandRunner::run(ip, arguments);
    if (!result.ok())
        return {}; // "Network is unreachable" and the like
    // An answer that cannot be read counts as not routed, just like a failed command.
    return parseDecision(result.standardOutput).value_or(Decision{});
}

QList<Route> parseGatewayRoutes(const QByteArray& json, int family) {
    QList<Route> routes;
    for (const QJsonValue& value : QJsonDocument::fromJson(json).array()) {
        const QJsonObject route = value.toObject();
        const auto gateway =
            NetValues::parseAddress(route.value(QStringLiteral("gateway")).toString());
        if (!gateway || route.contains(QStringLiteral("type"))) // unreachable, blackhole, ...
            continue;
        const QString destination = route.value(QStringLiteral("dst")).toString();
        std::optional<NetValues::IpPrefix> prefix;
        // ip prints the zero-length prefix as the word default, which parsePrefix would refuse.
        if (destination == u"default")
            prefix = NetValues::IpPrefix{family == 6 ? QHostAddress(QHostAddress::AnyIPv6)
                                                     : QHostAddress(QHostAddress::AnyIPv4),
                                         0};
        else
            prefix = NetValues::parsePrefix(destination, true);
        if (!prefix || prefix->family() != family)
            continue;
        routes.append({*prefix, *gateway, route.value(QStringLiteral("dev")).toString()});
    }
    return routes;
}

QList<Route> mainGatewayRoutes(int family) {
    const CommandResult result = CommandRunner::run(
        ip, {QStringLiteral("-j"), family == 6 ? QStringLiteral("-6") : QStringLiteral("-4"),
             QStringLiteral("route"), QStringLiteral("show"), QStringLiteral("table"),
             QStringLiteral("main")});
    return result.ok() ? parseGatewayRoutes(result.standardOutput, family) : QList<Route>{};
}

} // namespace RouteLookup
