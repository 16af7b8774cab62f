/*
 * Picks a free number, builds the policy rules that steer traffic by it, and adds, deletes and
 * checks them through the `ip` command. freeTable finds a number that serves as both table and
 * fwmark, policyRules turns it into an ordered list, and ruleArguments writes a rule as the words
 * `ip` takes. IpBatch gathers such lines for one process and reports which rules took effect, so
 * that a caller can undo a partial run. A rule has two text forms, the words in ruleArguments and
 * the listing matched in listedPattern; a change to one needs the same change in the other.
 */
#include "routing_setup.h"

#include "command_runner.h"
#include "local_network.h"
#include "route_usage.h"
#include "tunnel_error.h"

#include <QFile>
#include <QHash>
#include <QLoggingCategory>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcRoutingSetup, "RoutingSetup")

namespace {

const QString ip = QStringLiteral("ip");
const QString srcValidMarkPath = QStringLiteral("/proc/sys/net/ipv4/conf/all/src_valid_mark");

QString familyFlag(int family) {
    return family == 6 ? QStringLiteral("-6") : QStringLiteral("-4");
}

// How `ip rule show` lists a rule: "32765:\tnot from all fwmark 0xca6c lookup 51820".
QString listedPattern(const TunnelRecord::Rule& rule) {
    using Kind = TunnelRecord::Rule::Kind;
    // Stays empty for a rule without a destination; policyRules gives one to both kinds whose
    // pattern uses it.
    QString destination;
    if (rule.to) {
        // A single host is listed without its length.
        destination = QRegularExpression::escape(rule.to->address.toString());
        if (rule.to->length != rule.to->maxLength())
            destination += u'/' + QString::number(rule.to->length);
    }
    // `ip rule show` prints marks in hexadecimal, while ruleArguments passes them in decimal:
    // 51820 is listed as 0xca6c.
    const QString mark = QStringLiteral("0x") + QString::number(rule.fwMark, 16);
    // The end anchor matters: without it a search for table 5182 would be met by a rule for 51820,
    // and the plain rule to main by one that goes on with suppress_prefixlength. The blanks
    // allowed before it take up trailing spaces in the listing.
    switch (rule.kind) {
    case Kind::NotFwmark:
        return QStringLiteral("\\snot from all fwmark %1 lookup %2\\s*$").arg(mark).arg(rule.table);
    case Kind::SuppressMain:
        return QStringLiteral("\\sfrom all lookup main suppress_prefixlength 0\\s*$");
    case Kind::MarkedToMain:
        return QStringLiteral("\\sfrom all fwmark %1 lookup main\\s*$").arg(mark);
    case Kind::ToTable:
        return QStringLiteral("\\sfrom all to %1 lookup %2\\s*$").arg(destination).arg(rule.table);
    case Kind::ToMainSuppressed:
        return QStringLiteral("\\sfrom all to %1 lookup main suppress_prefixlength 0\\s*$")
            .arg(destination);
    }
    return {};
}

} // namespace

namespace RoutingSetup {

// A number is taken when it occurs as a table or as a mark, because policyRules uses the same
// number for both. With the default start the search covers 51820 to 52819; if all of these are
// taken, 52820 is returned without being looked up.
quint32 freeTable(const QList<int>& families, quint32 from) {
    if (const std::optional<RouteUsage> usage = RouteUsage::read(families)) {
        for (quint32 table = from; table < from + 1000; ++table)
            if (!usage->tables.contains(table) && !usage->marks.contains(table))
                return table;
        return from + 1000;
    }
    // Should the kernel not answer in-process: one process per family lists every rule and
    // every table's routes.
    QByteArray listing;
    // `-force` lets the batch go on after a failed line, so the routes are still listed when the
    // rules cannot be. A family whose process prints nothing adds nothing to the text searched
    // below.
    for (const int family : families)
        listing += CommandRunner::run(ip,
                                      {familyFlag(family), QStringLiteral("-force"),
                                       QStringLiteral("-batch"), QStringLiteral("-")},
                                      "rule show\nroute show table all\n")
                       .standardOutput;
    const QString text = QString::fromLatin1(listing);
    for (quint32 table = from; table < from + 1000; ++table) {
        // For 51820 this finds `lookup 51820`, `table 51820` or `fwmark 0xca6c`. The word boundary
        // keeps 518201 from counting as 51820.
        const QRegularExpression use(
            QStringLiteral("(lookup|table) %1\\b|fwmark 0x%2\\b").arg(table).arg(table, 0, 16));
        if (!use.match(text).hasMatch())
            return table;
    }
    return from + 1000;
}

QList<TunnelRecord::Rule> policyRules(int family, quint32 table, bool fullTunnel,
                                      bool defaultRouteOfFamily, bool allowLan,
                                      const QList<NetValues::IpPrefix>& tunnelNetworks) {
    using Kind = TunnelRecord::Rule::Kind;
    const auto rule = [&](Kind kind, std::optional<NetValues::IpPrefix> to = std::nullopt) {
        return TunnelRecord::Rule{family, kind, table, table, to};
    };
    // Read from last to first: main is asked without its default route, and what finds no route
    // there goes to the tunnel's table unless it carries the mark.
    if (!fullTunnel)
        return {rule(Kind::NotFwmark), rule(Kind::SuppressMain)};
    // Added first and so consulted last: it takes the unmarked packets that no later rule has sent
    // elsewhere.
    QList<TunnelRecord::Rule> rules{rule(Kind::NotFwmark)};
    // Only a family whose default route is the tunnel's has anything to hand back to the main
    // table; the tunnel's own networks then come before the local network's ranges.
    if (allowLan && defaultRouteOfFamily) {
        for (const NetValues::IpPrefix& range : LocalNetwork::ranges(family))
            rules.append(rule(Kind::ToMainSuppressed, range));
        for (const NetValues::IpPrefix& network : tunnelNetworks)
            if (network.family() == family)
                rules.append(rule(Kind::ToTable, network));
    }
    // Added last and so consulted first: marked packets have to reach main before a rule for a
    // tunnel network can claim them, or an endpoint inside such a network would be routed into its
    // own tunnel.
    rules.append(rule(Kind::MarkedToMain));
    return rules;
}

// `add` and `del` share these words because `ip` finds the rule to delete by its selectors;
// deleting with other words could miss it.
QStringList ruleArguments(const TunnelRecord::Rule& rule, const QString& verb) {
    using Kind = TunnelRecord::Rule::Kind;
    QStringList arguments{QStringLiteral("rule"), verb};
    const QString table = QString::number(rule.table);
    const QString mark = QString::number(rule.fwMark);
    const QStringList mainWithoutDefault{QStringLiteral("table"), QStringLiteral("main"),
                                         QStringLiteral("suppress_prefixlength"),
                                         QStringLiteral("0")};
    switch (rule.kind) {
    case Kind::NotFwmark:
        return arguments << QStringLiteral("not") << QStringLiteral("fwmark") << mark
                         << QStringLiteral("table") << table;
    case Kind::SuppressMain:
        return arguments + mainWithoutDefault;
    case Kind::MarkedToMain:
        return arguments << QStringLiteral("fwmark") << mark << QStringLiteral("table")
                         << QStringLiteral("main");
    case Kind::ToTable:
        return arguments << QStringLiteral("to")
                         << rule.to.value_or(NetValues::IpPrefix{}).toString()
                         << QStringLiteral("table") << table;
    case Kind::ToMainSuppressed:
        return (arguments << QStringLiteral("to")
                          << rule.to.value_or(NetValues::IpPrefix{}).toString()) +
               mainWithoutDefault;
    }
    return arguments;
}

void removeRule(const TunnelRecord::Rule& rule) {
    const CommandResult result = CommandRunner::run(
        ip, QStringList{familyFlag(rule.family)} + ruleArguments(rule, QStringLiteral("del")));
    // A rule that is already gone makes `ip` answer "No such file or directory". Other failures
    // are logged and not thrown, so a caller's tear-down goes on to the next rule.
    if (!result.ok() && !result.standardError.contains("No such file"))
        qCWarning(lcRoutingSetup).noquote()
            << "⚠️ could not remove a routing rule:" << result.describe(ip);
}

// Lists the rules once per family, however many are asked for, and matches each rule against that
// listing. A listing that fails counts as a missing rule; an empty list gives true without running
// a process.
bool rulesPresent(const QList<TunnelRecord::Rule>& rules) {
    QHash<int, QString> listings;
    for (const TunnelRecord::Rule& rule : rules) {
        if (!listings.contains(rule.family)) {
            const CommandResult result = CommandRunner::run(
                ip, {familyFlag(rule.family), QStringLiteral("rule"), QStringLiteral("show")});
            if (!result.ok())
                return false;
            listings.insert(rule.family, QString::fromLatin1(result.standardOutput));
        }
        // Multiline mode lets the pattern's `$` match at the end of a line inside the listing, not
        // just at the end of the text.
        if (!QRegularExpression(listedPattern(rule), QRegularExpression::MultilineOption)
                 .match(listings.value(rule.family))
                 .hasMatch())
            return false;
    }
    return true;
}

// No value means the file could not be opened. The kernel's newline is trimmed, so the result can
// go back through setSrcValidMark, which adds its own.
std::optional<QByteArray> srcValidMark() {
    QFile file(srcValidMarkPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().trimmed();
}

void setSrcValidMark(const QByteArray& value) {
    QFile file(srcValidMarkPath);
    // A write to a sysctl fails at the flush, not at the write.
    const bool written = file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) &&
                         file.write(value + '\n') == value.size() + 1;
    // Taken before close(), which clears the file's error text.
    const QString why = file.errorString();
    file.close();
    if (!written)
        throw TunnelError(QStringLiteral("could not set net.ipv4.conf.all.src_valid_mark to %1, "
                                         "which routing by the engine's mark needs (%2)")
                              .arg(QString::fromLatin1(value), why));
}

} // namespace RoutingSetup

// The empty entry keeps _rules in step with _lines: run() relies on one index meaning the same
// command in both.
void IpBatch::add(const QStringList& arguments) {
    _lines.append(arguments.join(u' '));
    _rules.append(std::nullopt);
}

void IpBatch::addRule(const TunnelRecord::Rule& rule) {
    _lines.append(RoutingSetup::ruleArguments(rule, QStringLiteral("add")).join(u' '));
    _rules.append(rule);
}

QList<TunnelRecord::Rule> IpBatch::plannedRules() const {
    QList<TunnelRecord::Rule> planned;
    for (const auto& rule : _rules)
        if (rule)
            planned.append(*rule);
    return planned;
}

void IpBatch::run(QList<TunnelRecord::Rule>& added) const {
    if (_lines.isEmpty())
        return;
    // Every word on these lines is our own canonical text: no value from outside can add a
    // line or a word.
    const CommandResult result =
        CommandRunner::run(ip, {familyFlag(_family), QStringLiteral("-batch"), QStringLiteral("-")},
                           (_lines.join(u'\n') + u'\n').toLatin1());
    qsizetype done = _lines.size();
    if (!result.ok()) {
        const auto failed = QRegularExpression(QStringLiteral("Command failed -:(\\d+)"))
                                .match(QString::fromLatin1(result.standardError));
        done = failed.hasMatch() ? failed.captured(1).toInt() - 1 : 0;
    }
    for (qsizetype i = 0; i < done && i < _rules.size(); ++i)
        if (_rules[i])
            added.append(*_rules[i]);
    if (result.ok())
        return;
    const QString failedLine = done < _lines.size() ? _lines[done] : QString();
    // `ip` prints the cause first and the failed line's number after it, so the first line is the
    // one worth passing on.
    const QString detail = QString::fromLatin1(result.standardError).section(u'\n', 0, 0).trimmed();
    throw TunnelError(QStringLiteral("could not run \"ip %1\" (%2)").arg(failedLine, detail));
}
