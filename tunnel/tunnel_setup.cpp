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

QString familyFlag(int family) { return family == 6 ? QStringLiteral("-6") : QStringLiteral("-4"); }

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
        engine.create();
        record.engine = engine.kind();
        record.enginePid = engine.userspacePid();
        store.save(record);
        applyConfiguration(config, record);
    } catch (const TunnelError& error) {
        qCWarning(lcTunnelSetup).noquote() << "❌ bring-up failed:" << error.message();
        tearDown(record);
        throw;
    }
    qCInfo(lcTunnelSetup).noquote() << "✅" << interfaceName << "is up";
    return record;
}

void TunnelSetup::applyConfiguration(const WgQuickConfig& config, TunnelRecord& record) {
    const bool policyRouting =
        config.tableMode == WgQuickConfig::TableMode::Auto && !config.routedPrefixes().isEmpty();
    std::optional<quint32> policyTable;
    if (policyRouting)
        policyTable = config.fwMark ? *config.fwMark : RoutingSetup::freeTable();

    const WipedBytes setconf{config.setconfText(policyTable)};
    CommandRunner::runOrThrow(QStringLiteral("apply the WireGuard configuration"),
                              QStringLiteral("wg"),
                              {QStringLiteral("setconf"), interfaceName, QStringLiteral("/dev/stdin")},
                              setconf.bytes);

    for (const NetValues::IpPrefix& address : config.addresses)
        CommandRunner::runOrThrow(QStringLiteral("add the address %1").arg(address.toString()),
                                  QStringLiteral("ip"),
                                  {familyFlag(address.family()), QStringLiteral("address"),
                                   QStringLiteral("add"), address.toString(), QStringLiteral("dev"),
                                   interfaceName});
    CommandRunner::runOrThrow(QStringLiteral("bring the interface up"), QStringLiteral("ip"),
                              {QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("mtu"),
                               QString::number(config.mtu.value_or(defaultMtu)),
                               QStringLiteral("up"), QStringLiteral("dev"), interfaceName});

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
    applyRouting(config, policyTable, record);
}

void TunnelSetup::applyRouting(const WgQuickConfig& config, std::optional<quint32> policyTable,
                               TunnelRecord& record) {
    if (config.tableMode == WgQuickConfig::TableMode::Off)
        return;
    const QList<NetValues::IpPrefix> prefixes = config.routedPrefixes();
    const std::optional<quint32> table =
        config.tableMode == WgQuickConfig::TableMode::Fixed ? std::optional(config.table)
                                                            : policyTable;
    for (const NetValues::IpPrefix& prefix : prefixes)
        RoutingSetup::addRoute(prefix, interfaceName, table);
    if (!policyTable)
        return;
    for (const int family : {4, 6}) {
        const bool used = std::any_of(prefixes.begin(), prefixes.end(),
                                      [family](const auto& p) { return p.family() == family; });
        if (!used)
            continue;
        if (family == 4) {
            const auto before = RoutingSetup::srcValidMark();
            if (before && *before != "1") {
                record.srcValidMarkBefore = *before;
                store.save(record);
                RoutingSetup::setSrcValidMark("1");
            }
        }
        using Kind = TunnelRecord::Rule::Kind;
        for (const Kind kind : {Kind::NotFwmark, Kind::SuppressMain}) {
            const TunnelRecord::Rule rule{family, kind, *policyTable, *policyTable};
            RoutingSetup::addRule(rule);
            record.rules.append(rule);
            store.save(record);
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
