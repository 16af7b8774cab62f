#include "tunnel_setup.h"

#include "command_runner.h"
#include "dns_setup.h"
#include "routing_setup.h"
#include "tunnel_error.h"

#include <QDateTime>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcTunnelSetup, "TunnelSetup")

namespace {

constexpr int defaultMtu = 1420;

// The setconf text holds the private key: wipe our copy once wg has read it.
struct WipedBytes {
    QByteArray bytes;
    ~WipedBytes() { bytes.fill('\0'); }
};

} // namespace

TunnelSetup::TunnelSetup(QString name, WireGuardEngine& wireGuardEngine,
                         const TunnelRecordStore& recordStore)
    : interfaceName(std::move(name)), engine(wireGuardEngine), store(recordStore) {}

TunnelRecord TunnelSetup::bringUp(const WgQuickConfig& config) {
    TunnelRecord record;
    record.interfaceName = interfaceName;
    record.startedAtMs = QDateTime::currentMSecsSinceEpoch();
    try {
        // Written first, so that even an interface created right before a crash is found again.
        store.save(record);
        engine.start();
        record.engine = engine.kind();
        record.enginePid = engine.userspacePid();
        store.save(record);
        // Chosen while a userspace engine starts up.
        const RoutingPlan plan = planRouting(config);
        engine.waitUntilReady();
        if (engine.userspacePid() != record.enginePid) { // started once more while waiting
            record.enginePid = engine.userspacePid();
            store.save(record);
        }
        applyConfiguration(config, plan, record);
    } catch (const TunnelError& error) {
        qCWarning(lcTunnelSetup).noquote() << "❌ bring-up failed:" << error.message();
        tearDown(record);
        throw;
    }
    qCInfo(lcTunnelSetup).noquote() << "✅" << interfaceName << "is up";
    return record;
}

TunnelSetup::RoutingPlan TunnelSetup::planRouting(const WgQuickConfig& config) {
    RoutingPlan plan;
    if (config.tableMode != WgQuickConfig::TableMode::Off)
        plan.prefixes = config.routedPrefixes();
    for (const int family : {4, 6})
        if (std::any_of(plan.prefixes.begin(), plan.prefixes.end(),
                        [family](const auto& p) { return p.family() == family; }))
            plan.families.append(family);
    if (config.tableMode == WgQuickConfig::TableMode::Auto && !plan.prefixes.isEmpty())
        plan.policyTable = config.fwMark ? *config.fwMark : RoutingSetup::freeTable(plan.families);
    plan.routeTable = config.tableMode == WgQuickConfig::TableMode::Fixed
                          ? std::optional(config.table)
                          : plan.policyTable;
    return plan;
}

void TunnelSetup::applyConfiguration(const WgQuickConfig& config, const RoutingPlan& plan,
                                     TunnelRecord& record) {
    const QList<NetValues::IpPrefix>& prefixes = plan.prefixes;
    const QList<int>& routedFamilies = plan.families;
    const std::optional<quint32>& policyTable = plan.policyTable;
    const std::optional<quint32>& routeTable = plan.routeTable;

    const WipedBytes setconf{config.setconfText(policyTable)};
    CommandRunner::runOrThrow(
        QStringLiteral("apply the WireGuard configuration"), QStringLiteral("wg"),
        {QStringLiteral("setconf"), interfaceName, QStringLiteral("/dev/stdin")}, setconf.bytes);

    if (policyTable && routedFamilies.contains(4)) {
        const auto before = RoutingSetup::srcValidMark();
        if (before && *before != "1") {
            record.srcValidMarkBefore = *before;
            store.save(record);
            RoutingSetup::setSrcValidMark("1");
        }
    }

    // Per family, in this order: addresses, the link up (routes need it), routes, rules.
    QList<IpBatch> batches;
    bool linkUp = false;
    for (const int family : {4, 6}) {
        IpBatch batch(family);
        for (const NetValues::IpPrefix& address : config.addresses)
            if (address.family() == family)
                batch.add({QStringLiteral("address"), QStringLiteral("add"), address.toString(),
                           QStringLiteral("dev"), interfaceName});
        const bool routed = routedFamilies.contains(family);
        if (!linkUp && (!batch.isEmpty() || routed || family == 6)) {
            batch.add({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("mtu"),
                       QString::number(config.mtu.value_or(defaultMtu)), QStringLiteral("up"),
                       QStringLiteral("dev"), interfaceName});
            linkUp = true;
        }
        for (const NetValues::IpPrefix& prefix : prefixes) {
            if (prefix.family() != family)
                continue;
            QStringList route{QStringLiteral("route"), QStringLiteral("add"), prefix.toString(),
                              QStringLiteral("dev"), interfaceName};
            if (routeTable)
                route << QStringLiteral("table") << QString::number(*routeTable);
            batch.add(route);
        }
        if (policyTable && routed) {
            using Kind = TunnelRecord::Rule::Kind;
            for (const Kind kind : {Kind::NotFwmark, Kind::SuppressMain})
                batch.addRule({family, kind, *policyTable, *policyTable});
        }
        batches.append(batch);
    }
    for (const IpBatch& batch : std::as_const(batches)) {
        const qsizetype rulesBefore = record.rules.size();
        try {
            batch.run(record.rules);
        } catch (const TunnelError&) {
            if (record.rules.size() != rulesBefore)
                store.save(record);
            throw;
        }
        if (record.rules.size() != rulesBefore)
            store.save(record);
    }

    if (!config.dnsServers.isEmpty() || !config.dnsSearch.isEmpty()) {
        const QString tool = DnsSetup::availableTool();
        if (tool.isEmpty()) {
            qCWarning(lcTunnelSetup) << "⚠️ neither resolvectl nor resolvconf is present; the "
                                        "tunnel's DNS settings are not applied";
        } else {
            record.dnsTool = tool;
            store.save(record);
            DnsSetup::apply(tool, interfaceName, config.dnsServers, config.dnsSearch);
        }
    }
}

void TunnelSetup::tearDown(const TunnelRecord& record) {
    for (auto it = record.rules.crbegin(); it != record.rules.crend(); ++it)
        RoutingSetup::removeRule(*it);
    if (record.srcValidMarkBefore)
        RoutingSetup::setSrcValidMark(*record.srcValidMarkBefore);
    if (!record.dnsTool.isEmpty())
        DnsSetup::revert(record.dnsTool, record.interfaceName);
    // Addresses and routes go with the interface.
    engine.destroy();
    store.remove();
    qCInfo(lcTunnelSetup).noquote() << "⏹️" << record.interfaceName << "is down";
}
