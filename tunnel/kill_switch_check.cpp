/*
 * Tells whether the live firewall table still holds the rules of the plan. check() first settles
 * the cases that need no comparison: a split tunnel, an absent table, an unknown plan. Otherwise
 * plannedListing() loads the plan under a scratch name and has nft list it, so that both sides are
 * in nft's own spelling; normalised() strips what may differ harmlessly and compare() sets the two
 * lists of lines against each other. The last good planned listing is kept between checks,
 * together with the ruleset text it came from.
 */
#include "kill_switch_check.h"

#include "nft_session.h"
#include "tunnel_error.h"
#include "tunnel_wire.h"

#include <QLoggingCategory>
#include <QRegularExpression>
#include <QSet>

Q_LOGGING_CATEGORY(lcKillSwitchCheck, "KillSwitchCheck")

namespace {

const QString scratchTable = QString::fromLatin1(KillSwitch::tableName) + QStringLiteral("_plan");

QString tableId(const QString& name) {
    return QString::fromLatin1(KillSwitch::tableFamily) + u' ' + name;
}

NftSession::Result listTable(const QString& name) {
    return NftSession::run(QStringLiteral("list table %1\n").arg(tableId(name)).toLatin1());
}

QString quoted(const QStringList& lines) {
    return lines.isEmpty() ? QString() : u'"' + lines.first().left(120) + u'"';
}

} // namespace

// Indentation and blank lines go, and the table's name is replaced by the given one, so the
// scratch listing can equal the live one: with tableName "zelmora", "table inet zelmora_plan {"
// becomes "table inet zelmora {".
QStringList KillSwitchCheck::normalised(const QByteArray& listing, const QString& tableName) {
    static const QRegularExpression counter(QStringLiteral("counter packets \\d+ bytes \\d+"));
    static const QRegularExpression tableLine(QStringLiteral("^table (\\S+) (\\S+) \\{$"));
    QStringList lines;
    for (const QByteArray& raw : listing.split('\n')) {
        QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty())
            continue;
        // Counters grow with traffic: "counter packets 5 bytes 300" is cut to "counter", or two
        // listings of one rule would differ.
        line.replace(counter, QStringLiteral("counter"));
        if (const QRegularExpressionMatch match = tableLine.match(line); match.hasMatch())
            line = QStringLiteral("table %1 %2 {").arg(match.captured(1), tableName);
        lines.append(line);
    }
    return lines;
}

KillSwitchCheck::Difference KillSwitchCheck::compare(const QStringList& planned,
                                                     const QStringList& live) {
    Difference difference;
    // The sets serve lookup only and know neither position nor repetition; the comparison of the
    // whole lists below covers both.
    const QSet<QString> plannedSet(planned.begin(), planned.end());
    const QSet<QString> liveSet(live.begin(), live.end());
    for (const QString& line : planned)
        if (!liveSet.contains(line))
            difference.missing.append(line);
    for (const QString& line : live)
        if (!plannedSet.contains(line))
            difference.added.append(line);
    // The same rules in another order decide differently: the first match wins.
    difference.reordered =
        !difference.missing.isEmpty() || !difference.added.isEmpty() ? false : planned != live;
    return difference;
}

// An empty list means the plan could not be turned into a listing; check() then reports an unknown
// plan instead of a changed table.
QStringList KillSwitchCheck::plannedListing(const KillSwitch::Plan& plan) {
    QByteArray text;
    try {
        text = KillSwitch::rulesetText(plan);
    } catch (const TunnelError& error) {
        qCWarning(lcKillSwitchCheck).noquote() << "⚠️" << error.message();
        return {};
    }
    // The ruleset text is the key: a changed plan gives another text and is listed anew, an
    // unchanged one costs no further scratch table.
    if (text == _plannedText && !_plannedListing.isEmpty())
        return _plannedListing;
    // Matches all three mentions of the table in the ruleset text: declaration, deletion and
    // definition. Were the deletion not renamed, loading the scratch copy would remove the live
    // table. The lookahead requires the name to end there.
    static const QRegularExpression ourTable(QStringLiteral("(table %1) %2(?=[\\s{]|$)")
                                                 .arg(QString::fromLatin1(KillSwitch::tableFamily),
                                                      QString::fromLatin1(KillSwitch::tableName)));
    QString scratch = QString::fromLatin1(text);
    scratch.replace(ourTable, QStringLiteral("\\1 ") + scratchTable);
    // Only the definition is followed by a brace, so this finds the third statement, not the two
    // before it.
    const QString opening = QStringLiteral("table %1 {\n").arg(tableId(scratchTable));
    const qsizetype body = scratch.indexOf(opening);
    if (body < 0)
        return {};
    // A dormant table is kept by the kernel but its chains filter nothing, so the copy can be
    // listed without touching traffic.
    scratch.insert(body + opening.size(), QStringLiteral("\tflags dormant;\n"));

    // Three transactions: a listing in the one that makes the table would not see it.
    const NftSession::Result made = NftSession::run(scratch.toLatin1());
    const NftSession::Result listed = made.ok ? listTable(scratchTable) : NftSession::Result{};
    // Runs whether or not the listing worked, so no scratch table stays behind; its own result
    // does not matter, as there is nothing to delete when the load failed.
    NftSession::run(QStringLiteral("delete table %1\n").arg(tableId(scratchTable)).toLatin1());
    if (!made.ok || !listed.ok) {
        qCWarning(lcKillSwitchCheck).noquote() << "⚠️ nft could not list the planned rules:"
                                               << (made.ok ? listed.error : made.error);
        return {};
    }
    QStringList lines = normalised(listed.output, QString::fromLatin1(KillSwitch::tableName));
    // The live table has no such line; left in, it would count as missing.
    lines.removeAll(QStringLiteral("flags dormant"));
    // Kept only after a full success, so a failed attempt is tried again at the next check.
    _plannedText = text;
    _plannedListing = lines;
    return lines;
}

ProtectionCheck KillSwitchCheck::check(const ProtectionFacts& facts) {
    namespace Field = TunnelWire::Field;
    ProtectionCheck check{TunnelWire::Check::killSwitch, ProtectionCheck::Result::Ok, {}, {}};
    if (!facts.killSwitch && !facts.killSwitchUnplanned) {
        check.result = ProtectionCheck::Result::Notice;
        check.reason = QStringLiteral("a split tunnel: no firewall holds traffic outside it");
        check.facts.insert(Field::problem, QStringLiteral("splitTunnel"));
        return check;
    }
    const NftSession::Result live = listTable(QString::fromLatin1(KillSwitch::tableName));
    if (!live.ok) {
        check.result = ProtectionCheck::Result::Failed;
        check.reason = QStringLiteral("the firewall table %1 is gone")
                           .arg(tableId(QString::fromLatin1(KillSwitch::tableName)));
        check.facts.insert(Field::problem, QStringLiteral("missing"));
        return check;
    }
    // The table is there but nothing says what it should hold, so its presence is all that can be
    // reported. Past this point the plan may be dereferenced.
    if (!facts.killSwitch) {
        check.result = ProtectionCheck::Result::Notice;
        check.reason = QStringLiteral("the firewall table is present; its plan is not known to "
                                      "this run of the service");
        check.facts.insert(Field::problem, QStringLiteral("unknownPlan"));
        return check;
    }
    const QStringList planned = plannedListing(*facts.killSwitch);
    if (planned.isEmpty()) {
        check.result = ProtectionCheck::Result::Notice;
        check.reason = QStringLiteral("the firewall table is present; nft could not list the plan "
                                      "to compare with");
        check.facts.insert(Field::problem, QStringLiteral("unknownPlan"));
        return check;
    }
    const Difference difference =
        compare(planned, normalised(live.output, QString::fromLatin1(KillSwitch::tableName)));
    if (!difference.any()) {
        check.reason = QStringLiteral("the firewall table holds exactly the planned rules");
        return check;
    }
    check.result = ProtectionCheck::Result::Failed;
    check.facts.insert(Field::problem, QStringLiteral("changed"));
    // A rule that was altered shows up both as missing and as added; the missing side is reported,
    // with the first such line as a sample.
    if (!difference.missing.isEmpty())
        check.reason = QStringLiteral("the firewall table was changed: %1 planned line(s) missing, "
                                      "first %2")
                           .arg(difference.missing.size())
                           .arg(quoted(difference.missing));
    else if (!difference.added.isEmpty())
        check.reason = QStringLiteral("the firewall table was changed: %1 line(s) added, first %2")
                           .arg(difference.added.size())
                           .arg(quoted(difference.added));
    else
        check.reason = QStringLiteral("the firewall table was changed: its rules are reordered");
    return check;
}
