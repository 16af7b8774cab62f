/*
 * Asks the kernel's routing where packets would go and turns the answer into a result, a reason in
 * words and facts for display. One check judges an address family by looking up a single outside
 * address; the other goes through the main table's gateway routes for those that win over the
 * tunnel's. Both are told by the caller whether the firewall holds, since a way around the tunnel
 * means something else when it is blocked.
 */
#include "traffic_path_checks.h"

#include "route_lookup.h"
#include "tunnel_wire.h"

#include <QJsonArray>

#include <algorithm>

namespace TrafficPathChecks {

namespace Field = TunnelWire::Field;
namespace Path = TunnelWire::Path;
using Result = ProtectionCheck::Result;

QHostAddress somewhereOutside(int family) {
    // Documentation ranges: routed like any address of the internet, owned by nobody.
    return family == 6 ? QHostAddress(QStringLiteral("2001:db8::1"))
                       : QHostAddress(QStringLiteral("192.0.2.1"));
}

bool contains(const NetValues::IpPrefix& outer, const NetValues::IpPrefix& inner) {
    if (outer.family() != inner.family() || inner.length < outer.length)
        return false;
    return NetValues::IpPrefix{inner.address, outer.length}.network().address ==
           outer.network().address;
}

ProtectionCheck family(const ProtectionFacts& facts, int family, bool killSwitchHolds) {
    const QString name = family == 6 ? QStringLiteral("IPv6") : QStringLiteral("IPv4");
    ProtectionCheck check{
        family == 6 ? TunnelWire::Check::ipv6 : TunnelWire::Check::ipv4, Result::Ok, {}, {}};
    const RouteLookup::Decision decision = RouteLookup::get(somewhereOutside(family));
    // The route is judged before the firewall: traffic that enters the tunnel or has no route is
    // fine without a block, so killSwitchHolds matters just for a route to another device.
    if (decision.device == facts.interfaceName) {
        check.facts.insert(Field::path, QString(Path::tunnel));
        check.reason = name + QStringLiteral(" goes through the tunnel");
    } else if (!decision.routed) {
        check.facts.insert(Field::path, QString(Path::noRoute));
        check.reason = QStringLiteral("no %1 route: nothing of it leaves").arg(name);
    } else if (killSwitchHolds) {
        check.facts.insert(Field::path, QString(Path::blocked));
        check.facts.insert(Field::device, decision.device);
        check.reason = QStringLiteral("%1 is blocked outside the tunnel (routed to %2)")
                           .arg(name, decision.device);
    } else {
        check.facts.insert(Field::path, QString(Path::outside));
        check.facts.insert(Field::device, decision.device);
        // A split tunnel leaves the rest outside by the user's choice; a full one must not.
        check.result =
            facts.killSwitch || facts.killSwitchUnplanned ? Result::Failed : Result::Notice;
        check.reason =
            QStringLiteral("%1 leaves outside the tunnel through %2").arg(name, decision.device);
    }
    return check;
}

ProtectionCheck overriddenRoutes(const ProtectionFacts& facts, bool killSwitchHolds) {
    ProtectionCheck check{TunnelWire::Check::routes, Result::Ok, {}, {}};
    QJsonArray named;
    QStringList texts;
    for (const int family : {4, 6}) {
        // The tunnel sends nothing of this family its own way, so no route can override it.
        if (!facts.routesFamily(family))
            continue;
        for (const RouteLookup::Route& route : RouteLookup::mainGatewayRoutes(family)) {
            if (route.prefix.length == 0 || route.device == facts.interfaceName)
                continue;
            const bool toEndpoint =
                std::any_of(facts.endpoints.begin(), facts.endpoints.end(), [&](const auto& e) {
                    return route.prefix.length == route.prefix.maxLength() &&
                           route.prefix.address == e.address;
                });
            const bool inside = std::any_of(
                facts.routedPrefixes.begin(), facts.routedPrefixes.end(),
                [&](const NetValues::IpPrefix& routed) { return contains(routed, route.prefix); });
            if (toEndpoint || !inside)
                continue;
            named.append(QJsonObject{{Field::prefix, route.prefix.network().toString()},
                                     {Field::gateway, route.gateway.toString()},
                                     {Field::device, route.device}});
            texts.append(route.prefix.network().toString() + QStringLiteral(" via ") +
                         route.gateway.toString());
        }
    }
    // Inserted before the early return, so the list is present, though empty, when nothing was
    // found.
    check.facts.insert(Field::routes, named);
    if (named.isEmpty()) {
        check.reason = QStringLiteral("no route of the local network leads around the tunnel");
        return check;
    }
    // A notice in both cases: the firewall changes the wording, not the result.
    check.result = Result::Notice;
    check.reason = QStringLiteral("the main table routes %1 outside the tunnel; %2")
                       .arg(texts.join(QStringLiteral(", ")),
                            killSwitchHolds ? QStringLiteral("the firewall holds that traffic")
                                            : QStringLiteral("that traffic goes around it"));
    return check;
}

} // namespace TrafficPathChecks
