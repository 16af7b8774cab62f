/*
 * Sets up and checks policy routing by running `ip` and reading its text output. freeTable() finds
 * an unused number, and ruleArguments() gives one wording of a rule to both removeRule() and
 * IpBatch::addRule(), so a deletion names what was added. IpBatch collects lines for one family
 * and hands them to a single process; when one fails, run() works out from the error output how
 * far it got, reports the rules in place and throws. The src_valid_mark functions read and write
 * the kernel setting directly.
 */
#include "routing_setup.h"

#include "command_runner.h"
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

} // namespace

namespace RoutingSetup {

quint32 freeTable(const QList<int>& families, quint32 from) {
    // One process per family lists every rule and every table's routes.
    QByteArray listing;
    // With -force the batch goes on after a failing line, so an error in the rule listing does not
    // suppress the routes.
    for (const int family : families)
        listing += CommandRunner::run(ip,
                                      {familyFlag(family), QStringLiteral("-force"),
                                       QStringLiteral("-batch"), QStringLiteral("-")},
                                      "rule show\nroute show table all\n")
                       .standardOutput;
    const QString text = QString::fromLatin1(listing);
    for (quint32 table = from; table < from + 1000; ++table) {
        // Rules print "lookup N", routes "table N" and marks are in hexadecimal, so 51820 is also
        // sought as "fwmark 0xca6c"; the number found is thus free as a mark too. The \b keeps
        // 5182 from matching inside 51820.
        const QRegularExpression use(
            QStringLiteral("(lookup|table) %1\\b|fwmark 0x%2\\b").arg(table).arg(table, 0, 16));
        if (!use.match(text).hasMatch())
            return table;
    }
    return from + 1000;
}

QStringList ruleArguments(const TunnelRecord::Rule& rule, const QString& verb) {
    QStringList arguments{QStringLiteral("rule"), verb};
    // The NotFwmark rule sends unmarked packets to the tunnel's table. The other one consults main
    // but rejects a match of prefix length 0, its default route, so the lookup moves on to the
    // next rule.
    if (rule.kind == TunnelRecord::Rule::Kind::NotFwmark)
        arguments << QStringLiteral("not") << QStringLiteral("fwmark")
                  << QString::number(rule.fwMark) << QStringLiteral("table")
                  << QString::number(rule.table);
    else
        arguments << QStringLiteral("table") << QStringLiteral("main")
                  << QStringLiteral("suppress_prefixlength") << QStringLiteral("0");
    return arguments;
}

void removeRule(const TunnelRecord::Rule& rule) {
    const CommandResult result = CommandRunner::run(
        ip, QStringList{familyFlag(rule.family)} + ruleArguments(rule, QStringLiteral("del")));
    // This text is the kernel's answer for a rule that does not exist, which is the state wanted
    // here.
    if (!result.ok() && !result.standardError.contains("No such file"))
        qCWarning(lcRoutingSetup).noquote()
            << "⚠️ could not remove a routing rule:" << result.describe(ip);
}

bool rulesPresent(const QList<TunnelRecord::Rule>& rules) {
    // Each family is listed once, however many rules it has. A listing that fails counts as rules
    // missing, while an empty list of rules counts as present.
    QHash<int, QString> listings;
    for (const TunnelRecord::Rule& rule : rules) {
        if (!listings.contains(rule.family)) {
            const CommandResult result = CommandRunner::run(
                ip, {familyFlag(rule.family), QStringLiteral("rule"), QStringLiteral("show")});
            if (!result.ok())
                return false;
            listings.insert(rule.family, QString::fromLatin1(result.standardOutput));
        }
        // The pattern follows the output of `ip rule show`, not the arguments used to add the
        // rule: mark 51820 appears as 0xca6c and the table after "lookup".
        const QString pattern =
            rule.kind == TunnelRecord::Rule::Kind::NotFwmark
                ? QStringLiteral("not from all fwmark 0x%1 lookup %2\\b")
                      .arg(rule.fwMark, 0, 16)
                      .arg(rule.table)
                : QStringLiteral("from all lookup main suppress_prefixlength 0\\b");
        if (!QRegularExpression(pattern).match(listings.value(rule.family)).hasMatch())
            return false;
    }
    return true;
}

std::optional<QByteArray> srcValidMark() {
    QFile file(srcValidMarkPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    return file.readAll().trimmed();
}

bool setSrcValidMark(const QByteArray& value) {
    QFile file(srcValidMarkPath);
    return file.open(QIODevice::WriteOnly) && file.write(value + '\n') > 0;
}

} // namespace RoutingSetup

void IpBatch::add(const QStringList& arguments) {
    // Both lists grow together, with nullopt for a line that is no rule, because run() finds a
    // line's rule by its index.
    _lines.append(arguments.join(u' '));
    _rules.append(std::nullopt);
}

// The family flag is given once for the whole batch, so rule.family has to match the family the
// batch was built with.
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
        // `ip` names the failing line counting from 1. "Command failed -:3" gives done = 2: the
        // lines at index 0 and 1 took effect, and _lines[2] is the one reported. Without a number,
        // no line is taken as done.
        const auto failed = QRegularExpression(QStringLiteral("Command failed -:(\\d+)"))
                                .match(QString::fromLatin1(result.standardError));
        done = failed.hasMatch() ? failed.captured(1).toInt() - 1 : 0;
    }
    // This comes before the throw so that the caller knows which rules to remove after a partial
    // run.
    for (qsizetype i = 0; i < done && i < _rules.size(); ++i)
        if (_rules[i])
            added.append(*_rules[i]);
    if (result.ok())
        return;
    const QString failedLine = done < _lines.size() ? _lines[done] : QString();
    const QString detail = QString::fromLatin1(result.standardError).section(u'\n', 0, 0).trimmed();
    throw TunnelError(QStringLiteral("could not run \"ip %1\" (%2)").arg(failedLine, detail));
}
