/*
 * Finds the DNS servers in force and judges whether look-ups leave through the tunnel. check takes
 * the servers from resolv.conf or, when systemd-resolved is in charge, from the output of
 * resolvectl; nameservers and resolvedServers parse the two texts. Each server is then given a
 * path by its route and the firewall's state, and the paths are gathered into lists. The gravest
 * list that is not empty sets the result and its reason.
 */
#include "dns_check.h"

#include "command_runner.h"
#include "dns_setup.h"
#include "resolv_conf_file.h"
#include "route_lookup.h"
#include "tunnel_wire.h"

#include <QFile>
#include <QJsonArray>

namespace DnsCheck {

namespace {

namespace Field = TunnelWire::Field;
namespace Path = TunnelWire::Path;
using Result = ProtectionCheck::Result;

// The local stub of systemd-resolved. A resolv.conf naming it says nothing about the real servers
// behind it.
const QHostAddress resolvedStub(QStringLiteral("127.0.0.53"));

// Text that is not an address parses to a null QHostAddress and is dropped here, which lets the
// parsers pass in words unchecked. The first occurrence keeps its place.
void appendNew(QList<QHostAddress>& list, const QHostAddress& address) {
    if (!address.isNull() && !list.contains(address))
        list.append(address);
}

// A user's own server on the local network, which the firewall lets them reach there.
bool chosenOnTheLan(const ProtectionFacts& facts, const QHostAddress& server) {
    return facts.killSwitch && facts.killSwitch->allowLan &&
           facts.killSwitch->lanDnsServers.contains(server);
}

// A firewall that is exactly its plan drops DNS outside the tunnel, whatever servers it names.
bool heldByFirewall(const ProtectionFacts& facts, bool killSwitchHolds) {
    return killSwitchHolds && facts.killSwitch;
}

} // namespace

// simplified() trims the line and turns tabs and runs of blanks into single spaces, so the keyword
// is the first word however the line is spaced. A line that begins with "#" has another first word
// and is passed over, as is a keyword without a value.
QList<QHostAddress> nameservers(const QByteArray& resolvConf) {
    QList<QHostAddress> servers;
    for (const QByteArray& line : resolvConf.split('\n')) {
        const QList<QByteArray> words = line.simplified().split(' ');
        if (words.size() >= 2 && words[0] == "nameserver")
            appendNew(servers, QHostAddress(QString::fromLatin1(words[1])));
    }
    return servers;
}

QList<QHostAddress> resolvedServers(const QByteArray& listing) {
    QList<QHostAddress> servers;
    for (const QByteArray& line : listing.split('\n')) {
        const qsizetype colon = line.indexOf(':');
        // "Global: ..." or "Link 7 (name): ..."; addresses themselves hold colons further on.
        const qsizetype afterName = line.startsWith("Link ") ? line.indexOf("):") + 1 : colon;
        // For "Link 7 (wg0): fd77::1" the ")" is at 11, so afterName is 12, the colon, and the
        // addresses start at 13. Searching for "):" passes over a colon inside the link's name. A
        // line with no such mark gives 0 or -1 and is skipped.
        if (afterName <= 0)
            continue;
        for (QByteArray word : line.mid(afterName + 1).simplified().split(' ')) {
            // "fe80::1%eth0" becomes "fe80::1", and a server name after "#" goes the same way;
            // neither belongs to the address that is compared and routed.
            for (const char end : {'#', '%'})
                if (const qsizetype cut = word.indexOf(end); cut >= 0)
                    word.truncate(cut);
            appendNew(servers, QHostAddress(QString::fromLatin1(word)));
        }
    }
    return servers;
}

ProtectionCheck check(const ProtectionFacts& facts, bool killSwitchHolds) {
    ProtectionCheck check{TunnelWire::Check::dns, Result::Ok, {}, {}};
    QFile file(QString::fromLatin1(ResolvConfFile::systemPath));
    // At most 64 KiB are read. A file that cannot be opened counts as naming no servers, which
    // ends as a Notice unless resolvectl supplies some.
    const QList<QHostAddress> inFile =
        file.open(QIODevice::ReadOnly) ? nameservers(file.read(64 * 1024)) : QList<QHostAddress>{};

    QString method = facts.dnsTool.isEmpty() ? DnsSetup::file : facts.dnsTool;
    QList<QHostAddress> servers;
    // The stub has to be the sole entry: a file naming it beside another server is taken at its
    // word, unless the recorded tool is resolvectl.
    if (facts.dnsTool == DnsSetup::resolved || inFile == QList{resolvedStub}) {
        method = DnsSetup::resolved;
        // The tunnel's link answers every name ("~."); without servers of its own, every link's
        // servers may be asked.
        const CommandResult ours =
            CommandRunner::run(DnsSetup::resolved, {QStringLiteral("dns"), facts.interfaceName});
        // A failed command counts as an empty list, so it too leads to the question about all
        // links.
        servers = ours.ok() ? resolvedServers(ours.standardOutput) : QList<QHostAddress>{};
        if (servers.isEmpty()) {
            const CommandResult all =
                CommandRunner::run(DnsSetup::resolved, {QStringLiteral("dns")});
            servers = all.ok() ? resolvedServers(all.standardOutput) : QList<QHostAddress>{};
        }
    } else {
        servers = inFile;
    }
    check.facts.insert(Field::method, method);

    QJsonArray listed;
    QStringList outside;
    QStringList held;
    QStringList chosen;
    for (const QHostAddress& server : std::as_const(servers)) {
        QLatin1StringView path;
        QString device;
        // A loopback address does not leave this machine, so no route is asked for and device
        // stays empty.
        if (server.isLoopback()) {
            path = Path::local;
        } else {
            const RouteLookup::Decision decision = RouteLookup::get(server);
            device = decision.device;
            // The order decides: the tunnel first, then no route, then the firewall. Only a server
            // routed through another device with nothing to stop it ends as outside. One the user
            // chose on the local network skips the blocked case even when the firewall holds,
            // because the firewall lets it through.
            if (decision.device == facts.interfaceName)
                path = Path::tunnel;
            else if (!decision.routed)
                path = Path::noRoute;
            else if (heldByFirewall(facts, killSwitchHolds) && !chosenOnTheLan(facts, server))
                path = Path::blocked;
            else
                path = Path::outside;
        }
        QJsonObject entry{{Field::address, server.toString()}, {Field::path, QString(path)}};
        if (path != Path::tunnel && !device.isEmpty())
            entry.insert(Field::device, device);
        listed.append(entry);
        // Both lists hold servers on the outside path; the user's own are kept apart since they
        // earn a Notice, not a failure. The last branch gathers the local, unrouted and blocked
        // ones.
        if (path == Path::outside && chosenOnTheLan(facts, server))
            chosen.append(server.toString());
        else if (path == Path::outside)
            outside.append(server.toString());
        else if (path != Path::tunnel)
            held.append(server.toString());
    }
    check.facts.insert(Field::servers, listed);

    // Tested from worst to mildest, with the empty case first: one outside server among several
    // through the tunnel is enough for Failed.
    if (servers.isEmpty()) {
        check.result = Result::Notice;
        check.reason = QStringLiteral("no DNS server is named (%1)").arg(method);
    } else if (!outside.isEmpty()) {
        check.result = Result::Failed;
        check.reason = QStringLiteral("names are looked up outside the tunnel at %1 (%2)")
                           .arg(outside.join(QStringLiteral(", ")), method);
    } else if (!chosen.isEmpty()) {
        check.result = Result::Notice;
        check.reason = QStringLiteral("names are looked up at the user's own %1 on the local "
                                      "network (%2)")
                           .arg(chosen.join(QStringLiteral(", ")), method);
    } else if (!held.isEmpty()) {
        check.result = Result::Notice;
        check.reason =
            QStringLiteral("%1 cannot be reached through the tunnel; look-ups there are held or "
                           "stay on this machine (%2)")
                .arg(held.join(QStringLiteral(", ")), method);
    } else {
        // Every server goes through the tunnel, so the result keeps the Ok it was created with.
        QStringList all;
        for (const QHostAddress& server : std::as_const(servers))
            all.append(server.toString());
        check.reason = QStringLiteral("names are looked up at %1 through the tunnel (%2)")
                           .arg(all.join(QStringLiteral(", ")), method);
    }
    return check;
}

} // namespace DnsCheck
