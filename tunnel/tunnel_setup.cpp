#include "tunnel_setup.h"

#include "command_runner.h"
#include "dns_setup.h"
#include "engine_status.h"
#include "kill_switch.h"
#include "local_network.h"
#include "resolv_conf_file.h"
#include "routing_setup.h"
#include "running_config.h"
#include "step_times.h"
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

QList<KillSwitch::Endpoint> endpointsOf(const WgQuickConfig& config) {
    QList<KillSwitch::Endpoint> endpoints;
    for (const WgPeerConfig& peer : config.peers)
        if (peer.endpoint)
            if (const auto address = NetValues::parseAddress(peer.endpoint->host))
                endpoints.append({*address, peer.endpoint->port});
    return endpoints;
}

} // namespace

// Endpoints given by name were looked up before anything changed, while the network was still
// open (or the tunnel before still carried the look-up): with the kill switch in place wg's own
// look-up could not get out. wg then reads the address, not the name; a new engine later gets
// the same address.
WgQuickConfig TunnelSetup::withResolvedEndpoints(WgQuickConfig config) {
    for (WgPeerConfig& peer : config.peers) {
        if (!peer.endpoint || NetValues::parseAddress(peer.endpoint->host))
            continue;
        const QHostAddress address = _resolvedHosts.value(peer.endpoint->host);
        if (address.isNull())
            throw TunnelError(QStringLiteral("could not find the address of the server %1")
                                  .arg(peer.endpoint->host.left(253)));
        peer.endpoint->host = address.toString();
        peer.endpoint->hostIsIpv6 = address.protocol() == QAbstractSocket::IPv6Protocol;
    }
    return config;
}

TunnelSetup::TunnelSetup(QString name, WireGuardEngine& wireGuardEngine,
                         const TunnelRecordStore& recordStore)
    : _interfaceName(std::move(name)), _engine(wireGuardEngine), _store(recordStore) {}

WgQuickConfig TunnelSetup::withUserDns(WgQuickConfig config, const QList<QHostAddress>& userDns) {
    // The user chose between the server's servers and their own; the configuration's search
    // domains stay.
    if (!userDns.isEmpty())
        config.dnsServers = userDns;
    return config;
}

TunnelRecord TunnelSetup::bringUp(const WgQuickConfig& givenConfig, const BringUp& options) {
    // The user's own servers on the local network are theirs to reach there; servers the
    // configuration names are the tunnel's.
    const QList<QHostAddress> lanDnsServers =
        LocalNetwork::userServersOnTheLan(givenConfig, options.userDns);
    TunnelRecord record;
    // A table left by the tunnel before is this one's to replace or lift, also on failure.
    record.killSwitch = options.killSwitchInPlace;
    record.killSwitchHolds = options.killSwitchHolds;
    record.owner = options.owner;
    record.phase = TunnelRecord::Phase::BringingUp;
    record.interfaceName = _interfaceName;
    record.startedAtMs = QDateTime::currentMSecsSinceEpoch();
    record.settings = RunningConfig::settingLines(withUserDns(givenConfig, options.userDns));
    StepTimes steps("bring-up");
    try {
        // Written first, so that even an interface created right before a crash is found again.
        _store.save(record);
        steps.mark("record");
        const WgQuickConfig config =
            withUserDns(withResolvedEndpoints(givenConfig), options.userDns);
        const RoutingPlan plan = planRouting(config, std::nullopt, options.allowLan, lanDnsServers);
        steps.mark("routing plan");
        _engine.start();
        steps.mark("engine started");
        recordEngine(record);
        // Written while a userspace engine starts: the engine gets no keys, the interface no
        // address and no route before the firewall is in place.
        const bool fullTunnel = startKillSwitch(config, plan, record);
        steps.mark("firewall");
        waitForEngine(record);
        steps.mark("engine ready");
        applyConfiguration(config, plan, record, steps);
        record.phase = TunnelRecord::Phase::Up;
        if (!fullTunnel) {
            // A split tunnel that replaced a full one: the old table held until this one was up.
            if (record.killSwitch)
                KillSwitch::lift();
            _killSwitchPlan.reset();
            record.killSwitch = false;
            record.killSwitchHolds = false;
            qCInfo(lcTunnelSetup)
                << "ℹ️ the configuration routes only part of the traffic: no kill "
                   "switch, traffic outside the tunnel stays open";
        }
        _store.save(record);
        steps.mark("record up");
    } catch (const TunnelError& error) {
        qCWarning(lcTunnelSetup).noquote() << "❌ bring-up failed:" << error.message();
        _killSwitchUnderWay.reset();
        tearDown(record, options.killSwitchHolds);
        throw;
    }
    qCInfo(lcTunnelSetup).noquote() << "✅" << _interfaceName << "is up";
    return record;
}

void TunnelSetup::recordEngine(TunnelRecord& record) {
    record.engine = _engine.kind();
    record.enginePid = _engine.userspacePid();
    _store.save(record);
}

// Recorded once more when the engine had to be started again while waiting.
void TunnelSetup::waitForEngine(TunnelRecord& record) {
    _engine.waitUntilReady();
    if (_engine.userspacePid() != record.enginePid) {
        record.enginePid = _engine.userspacePid();
        _store.save(record);
    }
}

void TunnelSetup::restartEngine(const WgQuickConfig& givenConfig, TunnelRecord& record) {
    // Whatever is left of the engine before goes first: a wireguard-go without its interface,
    // an interface without its engine.
    _engine.destroy();
    StepTimes steps("new engine");
    try {
        const WgQuickConfig config = withResolvedEndpoints(givenConfig);
        _engine.start();
        recordEngine(record);
        waitForEngine(record);
        const RoutingPlan plan = planRouting(
            config, record.rules.isEmpty() ? std::nullopt : std::optional(record.rules[0].table));
        setKeys(config, plan);
        steps.mark("keys");
        addAddressesAndRoutes(config, plan, nullptr);
        // systemd-resolved forgets a link's servers with the link.
        if (record.dnsTool == u"resolvectl")
            DnsSetup::apply(record.dnsTool, _interfaceName, config.dnsServers, config.dnsSearch);
    } catch (const TunnelError&) {
        _engine.destroy();
        throw;
    }
    qCInfo(lcTunnelSetup).noquote() << "✅" << _interfaceName << "is up again with a new engine";
}

TunnelSetup::RoutingPlan TunnelSetup::planRouting(const WgQuickConfig& config,
                                                  std::optional<quint32> knownPolicyTable,
                                                  bool allowLan,
                                                  const QList<QHostAddress>& lanDnsServers) {
    RoutingPlan plan;
    if (config.tableMode != WgQuickConfig::TableMode::Off)
        plan.prefixes = config.routedPrefixes();
    for (const int family : {4, 6})
        if (std::any_of(plan.prefixes.begin(), plan.prefixes.end(),
                        [family](const auto& p) { return p.family() == family; }))
            plan.families.append(family);
    if (config.tableMode == WgQuickConfig::TableMode::Auto && !plan.prefixes.isEmpty())
        plan.policyTable = knownPolicyTable ? knownPolicyTable
                           : config.fwMark  ? *config.fwMark
                                            : RoutingSetup::freeTable(plan.families);
    plan.routeTable = config.tableMode == WgQuickConfig::TableMode::Fixed
                          ? std::optional(config.table)
                          : plan.policyTable;
    // The kill switch lets out nothing for the peers but marked packets, whatever the table.
    plan.engineMark = plan.policyTable ? *plan.policyTable
                      : config.fwMark  ? *config.fwMark
                                       : RoutingSetup::firstAutoTable;
    plan.fullFamilies = KillSwitch::defaultRouteFamilies(plan.prefixes);
    plan.allowLan = allowLan;
    plan.lanDnsServers = allowLan ? lanDnsServers : QList<QHostAddress>();
    plan.tunnelNetworks = LocalNetwork::tunnelNetworks(config, plan.lanDnsServers);
    return plan;
}

bool TunnelSetup::startKillSwitch(const WgQuickConfig& config, const RoutingPlan& plan,
                                  TunnelRecord& record) {
    auto killSwitch =
        KillSwitch::planFor(config, _interfaceName, plan.prefixes, endpointsOf(config),
                            plan.engineMark, plan.allowLan, plan.lanDnsServers);
    if (!killSwitch)
        return false;
    killSwitch->forwarding = KillSwitch::hostForwards();
    _killSwitchPlan = killSwitch;
    // Recorded before it is applied: a crash right after still finds and lifts it.
    record.killSwitch = true;
    _store.save(record);
    _killSwitchUnderWay = std::make_unique<KillSwitch::Application>(*killSwitch);
    return true;
}

void TunnelSetup::finishKillSwitch() {
    if (!_killSwitchUnderWay)
        return;
    const std::unique_ptr<KillSwitch::Application> underWay = std::move(_killSwitchUnderWay);
    underWay->wait();
}

void TunnelSetup::applyConfiguration(const WgQuickConfig& config, const RoutingPlan& plan,
                                     TunnelRecord& record, StepTimes& steps) {
    // The keys only let the engine talk to its peer; no route leads anything into the tunnel or
    // away from the old paths before the firewall is there.
    setKeys(config, plan);
    steps.mark("keys");
    finishKillSwitch();

    if (plan.policyTable && plan.families.contains(4)) {
        const auto before = RoutingSetup::srcValidMark();
        if (!before || *before != "1") {
            if (before) {
                record.srcValidMarkBefore = *before;
                _store.saveSrcValidMarkBackup(*before);
                _store.save(record);
            }
            RoutingSetup::setSrcValidMark("1");
        }
    }

    addAddressesAndRoutes(config, plan, &record);
    steps.mark("addresses, routes and rules");

    if (!config.dnsServers.isEmpty() || !config.dnsSearch.isEmpty()) {
        // Recorded before it is applied, with the original file when it is written directly, so
        // a crash in between still leaves enough to put everything back.
        record.dnsTool = DnsSetup::chooseMethod();
        if (record.dnsTool == DnsSetup::file) {
            record.resolvConfBefore =
                ResolvConfFile::read(QString::fromLatin1(ResolvConfFile::systemPath));
            _store.saveResolvConfBackup(*record.resolvConfBefore);
        }
        _store.save(record);
        DnsSetup::apply(record.dnsTool, _interfaceName, config.dnsServers, config.dnsSearch);
        steps.mark("DNS");
        qCInfo(lcTunnelSetup).noquote() << "✅ DNS through" << record.dnsTool;
    }
}

void TunnelSetup::setKeys(const WgQuickConfig& config, const RoutingPlan& plan) {
    if (_engine.kind() == WireGuardEngine::Kind::Userspace) {
        // Straight to the engine's control socket: the keys reach no other program.
        const WipedBytes request{config.uapiSetText(plan.engineMark)};
        std::optional<QByteArray> answer =
            EngineControl::uapiRequest(_interfaceName, request.bytes);
        if (!answer)
            throw TunnelError(QStringLiteral("could not apply the WireGuard configuration "
                                             "(wireguard-go did not answer)"));
        if (answer->trimmed() != "errno=0")
            throw TunnelError(
                QStringLiteral("could not apply the WireGuard configuration (wireguard-go: %1)")
                    .arg(QString::fromLatin1(answer->trimmed().left(64))));
        return;
    }
    const WipedBytes setconf{config.setconfText(plan.engineMark)};
    CommandRunner::runOrThrow(
        QStringLiteral("apply the WireGuard configuration"), QStringLiteral("wg"),
        {QStringLiteral("setconf"), _interfaceName, QStringLiteral("/dev/stdin")}, setconf.bytes);
}

void TunnelSetup::addAddressesAndRoutes(const WgQuickConfig& config, const RoutingPlan& plan,
                                        TunnelRecord* record) {
    // Per family, in this order: addresses, the link up (routes need it), routes, rules.
    QList<IpBatch> batches;
    bool linkUp = false;
    for (const int family : {4, 6}) {
        IpBatch batch(family);
        for (const NetValues::IpPrefix& address : config.addresses)
            if (address.family() == family)
                batch.add({QStringLiteral("address"), QStringLiteral("add"), address.toString(),
                           QStringLiteral("dev"), _interfaceName});
        const bool routed = plan.families.contains(family);
        if (!linkUp && (!batch.isEmpty() || routed || family == 6)) {
            batch.add({QStringLiteral("link"), QStringLiteral("set"), QStringLiteral("mtu"),
                       QString::number(config.mtu.value_or(defaultMtu)), QStringLiteral("up"),
                       QStringLiteral("dev"), _interfaceName});
            linkUp = true;
        }
        for (const NetValues::IpPrefix& prefix : plan.prefixes) {
            if (prefix.family() != family)
                continue;
            QStringList route{QStringLiteral("route"), QStringLiteral("add"), prefix.toString(),
                              QStringLiteral("dev"), _interfaceName};
            if (plan.routeTable)
                route << QStringLiteral("table") << QString::number(*plan.routeTable);
            batch.add(route);
        }
        if (record && plan.policyTable && routed)
            for (const TunnelRecord::Rule& rule : RoutingSetup::policyRules(
                     family, *plan.policyTable, !plan.fullFamilies.isEmpty(),
                     plan.fullFamilies.contains(family), plan.allowLan, plan.tunnelNetworks))
                batch.addRule(rule);
        batches.append(batch);
    }
    for (const IpBatch& batch : std::as_const(batches)) {
        QList<TunnelRecord::Rule> added;
        const QList<TunnelRecord::Rule> planned = batch.plannedRules();
        if (!record || planned.isEmpty()) {
            batch.run(added);
            continue;
        }
        // Listed before they are added: after a crash in the middle a tear-down removes them
        // too (a rule that never came is no error there).
        const qsizetype rulesBefore = record->rules.size();
        record->rules += planned;
        _store.save(*record);
        try {
            batch.run(added);
        } catch (const TunnelError&) {
            record->rules.resize(rulesBefore);
            record->rules += added;
            _store.save(*record);
            throw;
        }
    }
}

std::optional<TunnelRecord> TunnelSetup::tearDown(TunnelRecord record, bool keepKillSwitch) {
    StepTimes steps("tear-down");
    const bool keepTable = keepKillSwitch && record.killSwitch;
    // The user's stop: should the service die from here on, the next run lifts the table too.
    if (!keepTable)
        record.killSwitchHolds = false;
    record.phase = TunnelRecord::Phase::TearingDown;
    try {
        _store.save(record);
    } catch (const TunnelError& error) {
        // Removing goes on: a record left in an earlier phase is torn down after a crash too.
        qCWarning(lcTunnelSetup).noquote() << "⚠️" << error.message();
    }
    for (auto it = record.rules.crbegin(); it != record.rules.crend(); ++it)
        RoutingSetup::removeRule(*it);
    steps.mark("rules");
    if (record.srcValidMarkBefore) {
        try {
            RoutingSetup::setSrcValidMark(*record.srcValidMarkBefore);
        } catch (const TunnelError& error) {
            qCWarning(lcTunnelSetup).noquote() << "⚠️" << error.message();
        }
    }
    DnsSetup::revert(record);
    _store.removeBackups();
    steps.mark("DNS");
    // Addresses and routes go with the interface.
    _engine.destroy();
    steps.mark("interface");
    qCInfo(lcTunnelSetup).noquote() << "⏹️" << record.interfaceName << "is down";
    if (keepTable) {
        // Recorded, so that a restarted service still knows the table is meant to block.
        const TunnelRecord blocked = record.blockedRemainder();
        try {
            _store.save(blocked);
        } catch (const TunnelError& error) {
            qCWarning(lcTunnelSetup).noquote() << "⚠️" << error.message();
        }
        return blocked;
    }
    // Last: until everything else is gone, nothing leaves outside the tunnel.
    if (record.killSwitch)
        KillSwitch::lift();
    steps.mark("firewall");
    _killSwitchPlan.reset();
    _store.remove();
    return std::nullopt;
}
