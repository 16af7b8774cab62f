/*
 * Dumps network state by running ip and nft through runTool and reading two files, then compares
 * such dumps line by line. The tools inherit the caller's network namespace, so that is the one
 * described.
 */
#include "netns/network_snapshot.h"

#include "netns/netns_topology.h"

#include <QFile>

namespace {
QString fileText(const QString& path) {
    QFile file(path);
    // "-" stands for a file that cannot be opened, which keeps it distinct from an empty one.
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("-");
}
} // namespace

QString networkSnapshot() {
    const QList<QStringList> commands = {
        {"-4", "rule", "show"},
        {"-6", "rule", "show"},
        {"-4", "route", "show", "table", "all"},
        {"-6", "route", "show", "table", "all"},
        {"-brief", "link", "show"},
        {"-brief", "address", "show"},
    };
    QString text;
    for (const QStringList& arguments : commands) {
        const ToolResult result = runTool("ip", arguments);
        text += "$ ip " + arguments.join(' ') + '\n' + QString::fromUtf8(result.output);
    }
    text += "$ nft list ruleset\n" + QString::fromUtf8(runTool("nft", {"list", "ruleset"}).output);
    text += "$ resolv.conf\n" + fileText("/etc/resolv.conf");
    text += "$ src_valid_mark\n" + fileText("/proc/sys/net/ipv4/conf/all/src_valid_mark");
    return text;
}

// Lines are compared by presence, not by position or number of occurrences, so mere reordering
// yields nothing. For example, "a\nb" against "b\nc" gives "- a" and "+ c".
QString snapshotDifference(const QString& before, const QString& after) {
    const QStringList beforeLines = before.split('\n');
    const QStringList afterLines = after.split('\n');
    QString difference;
    for (const QString& line : beforeLines)
        if (!afterLines.contains(line))
            difference += "- " + line + '\n';
    for (const QString& line : afterLines)
        if (!beforeLines.contains(line))
            difference += "+ " + line + '\n';
    return difference;
}
