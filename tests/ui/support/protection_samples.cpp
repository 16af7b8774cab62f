/*
 * Builds the JSON of protection reports and self-tests from fixed values, where a name passed in
 * picks the entry that turns bad. The healthy report is the failing one built with an empty name,
 * so a check added there appears in both.
 */
#include "protection_samples.h"

#include <QJsonArray>

namespace ProtectionSamples {

namespace {

// The common keys go in after the caller's facts, so a fact called check, result or reason would
// be replaced.
QJsonObject check(const char* name, const char* result, QJsonObject facts = {}) {
    facts.insert("check", name);
    facts.insert("result", result);
    facts.insert("reason", "");
    return facts;
}

} // namespace

QJsonObject reportWithFailed(const QString& failed) {
    const auto resultOf = [&](const char* name) { return failed == name ? "failed" : "ok"; };
    QJsonObject killSwitch = check("killSwitch", resultOf("killSwitch"));
    if (failed == "killSwitch")
        killSwitch.insert("problem", "changed");
    const QJsonArray checks{
        killSwitch,
        check("ipv4", resultOf("ipv4"),
              {{"path", failed == "ipv4" ? "outside" : "tunnel"}, {"device", "eth0"}}),
        check("ipv6", "ok", {{"path", "blocked"}, {"device", "eth0"}}),
        check("dns", resultOf("dns"),
              {{"method", "resolvectl"},
               {"servers",
                QJsonArray{QJsonObject{{"address", failed == "dns" ? "192.168.1.1" : "10.66.0.1"},
                                       {"path", failed == "dns" ? "outside" : "tunnel"}}}}}),
        check("routes", "notice",
              {{"routes", QJsonArray{QJsonObject{{"prefix", "198.51.100.9/32"},
                                                 {"gateway", "192.168.1.1"},
                                                 {"device", "eth0"}}}}}),
        check("engine", "ok",
              {{"kind", "kernel"}, {"handshakeAge", 42}, {"received", 5200000}, {"sent", 640000}}),
    };
    return {{"state", "tunnel"}, {"checks", checks}};
}

QJsonObject healthyReport() {
    return reportWithFailed({});
}

QJsonObject selfTest(const QString& leakingProbe) {
    QJsonArray probes;
    for (const char* probe : {"udp", "icmp", "dns", "ipv6"}) {
        const bool leaks = leakingProbe == probe;
        // The leak is tested first, so selfTest("ipv6") gives sent; without it ipv6 reads skipped
        // and the others blocked.
        const QString outcome = leaks ? "sent" : (QString(probe) == "ipv6" ? "skipped" : "blocked");
        probes.append(
            QJsonObject{{"probe", probe},
                        {"outcome", outcome},
                        {"target", QString(probe) == "dns" ? "192.168.1.1" : "203.0.113.4"},
                        {"reason", ""}});
    }
    return {{"state", "tunnel"}, {"probes", probes}};
}

} // namespace ProtectionSamples
