#include "leftover_sweep.h"

#include "command_runner.h"
#include "dns_setup.h"
#include "kill_switch.h"
#include "local_network.h"
#include "resolv_conf_file.h"
#include "routing_setup.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

Q_LOGGING_CATEGORY(lcLeftoverSweep, "LeftoverSweep")

namespace LeftoverSweep {

namespace {

// Tables chosen for a tunnel of ours start here; a few above it are taken when others use it.
constexpr quint32 autoTableSpan = 64;

QString familyFlag(int family) {
    return family == 6 ? QStringLiteral("-6") : QStringLiteral("-4");
}

// The routing tables other than main that hold routes through the interface.
QSet<quint32> tablesRoutedThrough(const QString& interfaceName, int family) {
    const CommandResult result = CommandRunner::run(
        QStringLiteral("ip"),
        {familyFlag(family), QStringLiteral("route"), QStringLiteral("show"),
         QStringLiteral("table"), QStringLiteral("all"), QStringLiteral("dev"), interfaceName});
    QSet<quint32> tables;
    static const QRegularExpression table(QStringLiteral("\\btable (\\d+)\\b"));
    for (auto match = table.globalMatch(QString::fromLatin1(result.standardOutput));
         match.hasNext();)
        tables.insert(match.next().captured(1).toUInt());
    return tables;
}

bool tableIsEmpty(quint32 table, int family) {
    const CommandResult result = CommandRunner::run(
        QStringLiteral("ip"), {familyFlag(family), QStringLiteral("route"), QStringLiteral("show"),
                               QStringLiteral("table"), QString::number(table)});
    return result.ok() && result.standardOutput.trimmed().isEmpty();
}

// A wireguard-go of this network namespace serving the interface, 0 when none.
qint64 userspaceEngineFor(const QString& interfaceName) {
    const QString ownNamespace = QFileInfo(QStringLiteral("/proc/self/ns/net")).symLinkTarget();
    for (const QString& pid : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 number = pid.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile file(QStringLiteral("/proc/%1/cmdline").arg(pid));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        const QList<QByteArray> arguments = file.read(4096).split('\0');
        // The command line ends in a NUL, so its last argument is the one before the end.
        if (arguments.size() < 3 || !arguments.first().endsWith("wireguard-go") ||
            arguments[arguments.size() - 2] != interfaceName.toLatin1())
            continue;
        if (QFileInfo(QStringLiteral("/proc/%1/ns/net").arg(pid)).symLinkTarget() == ownNamespace)
            return number;
    }
    return 0;
}

bool removeInterface(WireGuardEngine& engine, const QString& interfaceName) {
    if (!engine.interfaceExists())
        return false;
    const qint64 engineProcess = userspaceEngineFor(interfaceName);
    qCInfo(lcLeftoverSweep).noquote() << "🧹 removing the interface" << interfaceName;
    engine.adopt(engineProcess ? WireGuardEngine::Kind::Userspace : WireGuardEngine::Kind::Kernel,
                 engineProcess);
    engine.destroy();
    return true;
}

// "not fwmark T lookup T" rules of the tables given, or of an empty table in our range; each
// goes with one "lookup main suppress_prefixlength 0" rule of its family.
bool removeRules(const QSet<quint32>& tables, int family) {
    const CommandResult listing = CommandRunner::run(
        QStringLiteral("ip"), {familyFlag(family), QStringLiteral("rule"), QStringLiteral("show")});
    static const QRegularExpression notFwmark(
        QStringLiteral("not from all fwmark 0x([0-9a-f]+) lookup (\\d+)\\b"));
    bool removed = false;
    for (auto match = notFwmark.globalMatch(QString::fromLatin1(listing.standardOutput));
         match.hasNext();) {
        const auto found = match.next();
        const quint32 mark = found.captured(1).toUInt(nullptr, 16);
        const quint32 table = found.captured(2).toUInt();
        const bool inOurRange = table >= RoutingSetup::firstAutoTable &&
                                table < RoutingSetup::firstAutoTable + autoTableSpan;
        if (mark != table ||
            !(tables.contains(table) || (inOurRange && tableIsEmpty(table, family))))
            continue;
        qCInfo(lcLeftoverSweep).noquote()
            << "🧹 removing the IPv" << family << "rules of table" << table;
        using Kind = TunnelRecord::Rule::Kind;
        // A full tunnel's: its marked packets to the main table, its own networks to its table
        // and the local network's ranges to the main table. The ranges go before the split
        // tunnel's rule, whose removal would otherwise take one of them.
        RoutingSetup::removeRule({family, Kind::MarkedToMain, table, mark, {}});
        const QRegularExpression toTable(
            QStringLiteral("from all to (\\S+) lookup %1\\s*$").arg(table),
            QRegularExpression::MultilineOption);
        for (auto own = toTable.globalMatch(QString::fromLatin1(listing.standardOutput));
             own.hasNext();)
            if (const auto to = NetValues::parsePrefix(own.next().captured(1), true))
                RoutingSetup::removeRule({family, Kind::ToTable, table, mark, to->network()});
        for (const NetValues::IpPrefix& range : LocalNetwork::ranges(family))
            RoutingSetup::removeRule({family, Kind::ToMainSuppressed, table, mark, range});
        RoutingSetup::removeRule({family, Kind::NotFwmark, table, mark, {}});
        RoutingSetup::removeRule({family, Kind::SuppressMain, table, mark, {}});
        removed = true;
    }
    return removed;
}

bool revertDns(const QString& interfaceName, const TunnelRecordStore& store) {
    bool found = false;
    const QString resolvConf = QString::fromLatin1(ResolvConfFile::systemPath);
    const auto original = store.loadResolvConfBackup();
    if (ResolvConfFile::holdsOurs(resolvConf)) {
        found = true;
        if (original) {
            qCInfo(lcLeftoverSweep).noquote() << "🧹 putting back" << resolvConf;
            ResolvConfFile::restore(resolvConf, *original);
        } else {
            qCWarning(lcLeftoverSweep).noquote()
                << "⚠️" << resolvConf << "holds the tunnel's servers and no copy of the "
                << "original is left to put back";
        }
    }
    // resolvconf keeps the interface's lines after the interface is gone.
    TunnelRecord resolvconf;
    resolvconf.interfaceName = interfaceName;
    resolvconf.dnsTool = DnsSetup::resolvconf;
    if (DnsSetup::isApplied(resolvconf)) {
        qCInfo(lcLeftoverSweep) << "🧹 removing the tunnel's DNS servers from resolvconf";
        DnsSetup::revert(resolvconf);
        found = true;
    }
    return found;
}

} // namespace

bool sweep(WireGuardEngine& engine, const QString& interfaceName, const TunnelRecordStore& store,
           bool keepKillSwitch) {
    // The tables are read while the interface still holds their routes.
    QHash<int, QSet<quint32>> tables;
    for (const int family : {4, 6})
        tables.insert(family, tablesRoutedThrough(interfaceName, family));
    bool found = removeInterface(engine, interfaceName);
    for (const int family : {4, 6})
        found = removeRules(tables.value(family), family) || found;
    found = revertDns(interfaceName, store) || found;
    if (const auto original = store.loadSrcValidMarkBackup();
        original && RoutingSetup::srcValidMark() != original) {
        qCInfo(lcLeftoverSweep) << "🧹 putting src_valid_mark back";
        RoutingSetup::setSrcValidMark(*original);
        found = true;
    }
    store.removeBackups();
    // Last: until everything else is gone, nothing leaves outside the tunnel.
    if (!keepKillSwitch && KillSwitch::isInPlace()) {
        qCInfo(lcLeftoverSweep) << "🧹 lifting a firewall table that no tunnel owns";
        KillSwitch::lift();
        found = true;
    }
    return found;
}

} // namespace LeftoverSweep
