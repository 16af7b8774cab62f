#include "routing_setup.h"

#include "command_runner.h"

#include <QFile>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRoutingSetup, "RoutingSetup")

namespace RoutingSetup {

namespace {

const QString ip = QStringLiteral("ip");
const QString srcValidMarkPath = QStringLiteral("/proc/sys/net/ipv4/conf/all/src_valid_mark");

QString familyFlag(int family) { return family == 6 ? QStringLiteral("-6") : QStringLiteral("-4"); }

QStringList ruleArguments(const TunnelRecord::Rule& rule, const QString& verb) {
    QStringList arguments{familyFlag(rule.family), QStringLiteral("rule"), verb};
    if (rule.kind == TunnelRecord::Rule::Kind::NotFwmark)
        arguments << QStringLiteral("not") << QStringLiteral("fwmark")
                  << QString::number(rule.fwMark) << QStringLiteral("table")
                  << QString::number(rule.table);
    else
        arguments << QStringLiteral("table") << QStringLiteral("main")
                  << QStringLiteral("suppress_prefixlength") << QStringLiteral("0");
    return arguments;
}

bool tableInUse(quint32 table, const QByteArray& rules) {
    const QByteArray number = QByteArray::number(table);
    if (rules.contains("lookup " + number + '\n') || rules.contains("lookup " + number + ' ') ||
        rules.contains("fwmark 0x" + QByteArray::number(table, 16) + ' '))
        return true;
    for (const char* family : {"-4", "-6"}) {
        const CommandResult routes = CommandRunner::run(
            ip, {family, QStringLiteral("route"), QStringLiteral("show"), QStringLiteral("table"),
                 QString::number(table)});
        if (routes.ok() && !routes.standardOutput.trimmed().isEmpty())
            return true;
    }
    return false;
}

} // namespace

quint32 freeTable(quint32 from) {
    QByteArray rules;
    for (const char* family : {"-4", "-6"})
        rules += CommandRunner::run(ip, {family, QStringLiteral("rule"), QStringLiteral("show")})
                     .standardOutput;
    quint32 table = from;
    while (tableInUse(table, rules) && table < from + 1000)
        ++table;
    return table;
}

void addRoute(const NetValues::IpPrefix& prefix, const QString& interfaceName,
              std::optional<quint32> table) {
    QStringList arguments{familyFlag(prefix.family()), QStringLiteral("route"),
                          QStringLiteral("add"),       prefix.toString(),
                          QStringLiteral("dev"),       interfaceName};
    if (table)
        arguments << QStringLiteral("table") << QString::number(*table);
    CommandRunner::runOrThrow(QStringLiteral("add the route %1").arg(prefix.toString()), ip,
                              arguments);
}

void addRule(const TunnelRecord::Rule& rule) {
    CommandRunner::runOrThrow(QStringLiteral("add a routing rule"), ip,
                              ruleArguments(rule, QStringLiteral("add")));
}

void removeRule(const TunnelRecord::Rule& rule) {
    const CommandResult result = CommandRunner::run(ip, ruleArguments(rule, QStringLiteral("del")));
    if (!result.ok() && !result.standardError.contains("No such file"))
        qCWarning(lcRoutingSetup).noquote()
            << "⚠️ could not remove a routing rule:" << result.describe(ip);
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
