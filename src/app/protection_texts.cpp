/*
 * Turns the results of protection checks and leak probes into Arabic text for display. Callers
 * pass a check with its facts, and `checkDetail` picks a helper by the check's name; the helper
 * reads the facts it needs and chooses a sentence from them, from the check's result, or from
 * both. Latin fragments go through `isolated` before they are put into a sentence. No state is
 * kept between calls, so the functions can be called in any order. Unknown names fall back to
 * general wording instead of an empty title.
 */
#include "app/protection_texts.h"

#include "models/vpn_traffic_stats.h"
#include "tunnel_wire.h"

#include <QCoreApplication>

#include <QJsonArray>
#include <QStringList>

namespace ProtectionTexts {

namespace {

namespace Field = TunnelWire::Field;
namespace Path = TunnelWire::Path;
using Result = ProtectionCheckResult::Result;

// A fact that is absent or not a string reads as an empty string. The comparisons in the helpers
// then simply fail, and their last branch decides.
QString text(const ProtectionCheckResult& check, QLatin1StringView field) {
    return check.facts.value(field).toString();
}

// Addresses, amounts and program names keep their own left-to-right order inside the Arabic,
// and stay on one line: a word joiner after each slash and hyphen takes away the line breaks
// those allow.
QString isolated(const QString& latin) {
    QString joined = latin;
    for (qsizetype at = joined.size() - 1; at >= 0; --at)
        if (joined[at] == u'/' || joined[at] == u'-')
            joined.insert(at + 1, QChar(0x2060));
    // U+2066 opens a left-to-right isolate and U+2069 closes it. They must stay paired, or the
    // Arabic that follows would be laid out as part of the isolate. The result carries invisible
    // characters, so it is for display, not for comparing or parsing.
    return QChar(0x2066) + joined + QChar(0x2069);
}

QString methodName(const QString& method) {
    if (method == u"resolvectl")
        return isolated(QStringLiteral("systemd-resolved"));
    if (method == u"resolvconf")
        return isolated(QStringLiteral("resolvconf"));
    // The fallback: any other method, an empty one included, is shown as the plain file.
    return isolated(QStringLiteral("/etc/resolv.conf"));
}

// Arabic counted nouns: one and two have words of their own, three to ten (also after the
// hundreds) take the plural, the rest the singular.
QString secondsAgo(qint64 seconds) {
    // Zero shares this wording with negative ages, so a minus sign never reaches the text.
    if (seconds <= 0)
        return QCoreApplication::translate("ProtectionTexts", "قبل أقل من ثانية");
    if (seconds == 1)
        return QCoreApplication::translate("ProtectionTexts", "قبل ثانية");
    if (seconds == 2)
        return QCoreApplication::translate("ProtectionTexts", "قبل ثانيتين");
    // Only the last two digits choose the form: 103 gives 3 and takes the plural, while 111 gives
    // 11 and 100 gives 0, so both take the singular below. Plain 1 and 2 have already returned.
    if (seconds % 100 >= 3 && seconds % 100 <= 10)
        return QCoreApplication::translate("ProtectionTexts", "قبل %1 ثوانٍ").arg(seconds);
    return QCoreApplication::translate("ProtectionTexts", "قبل %1 ثانية").arg(seconds);
}

// The first kill switch entry decides, and only Ok counts as holding. A Notice, a failure or a
// report with no such entry all give false, so `routesDetail` claims blocking only when the rules
// were confirmed.
bool killSwitchHolds(const ProtectionStatus& status) {
    for (const ProtectionCheckResult& check : status.checks)
        if (check.check == TunnelWire::Check::killSwitch)
            return check.result == Result::Ok;
    return false;
}

// Serves both IPv4 and IPv6. The path fact alone chooses the sentence; the check's result is not
// consulted.
QString familyDetail(const ProtectionCheckResult& check) {
    const QString path = text(check, Field::path);
    if (path == Path::tunnel)
        return QCoreApplication::translate("ProtectionTexts", "تمر عبر النفق");
    if (path == Path::blocked)
        return QCoreApplication::translate("ProtectionTexts", "محجوبة خارج النفق");
    if (path == Path::noRoute)
        return QCoreApplication::translate("ProtectionTexts", "لا مسار لها، فلا يخرج منها شيء");
    // Reached for every path value not matched above, a missing one included, so an unknown path
    // is reported as leaving outside the tunnel rather than as protected.
    return QCoreApplication::translate("ProtectionTexts", "تخرج خارج النفق عبر %1")
        .arg(isolated(text(check, Field::device)));
}

QString killSwitchDetail(const ProtectionCheckResult& check) {
    if (check.result == Result::Ok)
        return QCoreApplication::translate("ProtectionTexts", "قواعده كما وضعها التطبيق تماماً");
    // A Notice has two meanings here, told apart by the problem fact: a split tunnel, or rules
    // that could not be compared. Any problem other than "splitTunnel" gets the second sentence.
    if (check.result == Result::Notice)
        return text(check, Field::problem) == u"splitTunnel"
                   ? QCoreApplication::translate("ProtectionTexts",
                                                 "نفق جزئي: لا يحجب ما يمر خارجه")
                   : QCoreApplication::translate("ProtectionTexts",
                                                 "موجود، وتعذّرت مقارنته بما وضعه التطبيق");
    if (text(check, Field::problem) == u"missing")
        return QCoreApplication::translate("ProtectionTexts", "أُزيل جدار الحماية من النظام");
    return QCoreApplication::translate("ProtectionTexts", "غيّر أحدهم قواعد جدار الحماية");
}

// Sorts the servers into three lists by path, then reports the first non-empty one in the order
// outside, held, tunnelled. With one tunnelled and one outside server, only the outside one is
// named, so a good server never hides a bad one.
QString dnsDetail(const ProtectionCheckResult& check) {
    const QString method = methodName(text(check, Field::method));
    QStringList tunnelled;
    QStringList outside;
    QStringList held;
    for (const QJsonValue& value : check.facts.value(Field::servers).toArray()) {
        const QJsonObject server = value.toObject();
        const QString address = isolated(server.value(Field::address).toString());
        // Any path that is neither tunnel nor outside, an empty one included, puts the server
        // among the held ones.
        const QString path = server.value(Field::path).toString();
        (path == Path::tunnel ? tunnelled : path == Path::outside ? outside : held).append(address);
    }
    const QString separator = QCoreApplication::translate("ProtectionTexts", "، ");
    // Outside, and only worth a notice: the user's own server on the open local network.
    if (!outside.isEmpty() && check.result == Result::Notice)
        return QCoreApplication::translate("ProtectionTexts",
                                           "تُطلب من خادمك %1 على الشبكة المحلية (%2)")
            .arg(outside.join(separator), method);
    // The same outside list with any result but Notice: here the sentence says that queries bypass
    // the tunnel. Both values go into one `arg` call, which fills the markers in a single pass.
    if (!outside.isEmpty())
        return QCoreApplication::translate("ProtectionTexts", "تُطلب خارج النفق من %1 (%2)")
            .arg(outside.join(separator), method);
    if (!held.isEmpty())
        return QCoreApplication::translate(
                   "ProtectionTexts",
                   "لا يُوصل إلى %1 عبر النفق، وطلباته محجوبة أو تبقى على الجهاز (%2)")
            .arg(held.join(separator), method);
    // The outside and held lists are empty by now, so an empty tunnelled list means that no server
    // was listed at all.
    if (tunnelled.isEmpty())
        return QCoreApplication::translate("ProtectionTexts", "لا يوجد خادم DNS مسمّى (%1)")
            .arg(method);
    return QCoreApplication::translate("ProtectionTexts", "تُطلب من %1 عبر النفق (%2)")
        .arg(tunnelled.join(separator), method);
}

// Needs the whole status besides its own check, because the same extra route is described as
// blocked or as passing outside depending on the kill switch's entry in the report.
QString routesDetail(const ProtectionCheckResult& check, const ProtectionStatus& status) {
    QStringList routes;
    for (const QJsonValue& value : check.facts.value(Field::routes).toArray()) {
        const QJsonObject route = value.toObject();
        routes.append(QCoreApplication::translate("ProtectionTexts", "%1 عبر %2")
                          .arg(isolated(route.value(Field::prefix).toString()),
                               isolated(route.value(Field::gateway).toString())));
    }
    // A missing routes fact reads as an empty array and gives this sentence too.
    if (routes.isEmpty())
        return QCoreApplication::translate("ProtectionTexts", "لا مسار يلتف حول النفق");
    return QCoreApplication::translate("ProtectionTexts", "أضافت الشبكة المحلية مساراً إلى %1؛ %2")
        .arg(routes.join(QCoreApplication::translate("ProtectionTexts", "، ")),
             killSwitchHolds(status)
                 ? QCoreApplication::translate("ProtectionTexts", "جدار الحماية يحجب ما يسلكه")
                 : QCoreApplication::translate("ProtectionTexts", "ما يسلكه يمر خارج النفق"));
}

QString engineDetail(const ProtectionCheckResult& check) {
    // Returns before any other fact is read, so no zero counters are shown for an interface that
    // could not be read.
    if (check.result == Result::Failed)
        return QCoreApplication::translate("ProtectionTexts", "تعذّرت قراءة واجهة النفق");
    const QString kind = text(check, Field::kind) == u"userspace"
                             ? isolated(QStringLiteral("wireguard-go"))
                             : QCoreApplication::translate("ProtectionTexts", "النواة");
    // JSON numbers are read as doubles, which hold whole byte counts exactly up to 2^53. A missing
    // counter becomes 0.
    const QString traffic = QCoreApplication::translate("ProtectionTexts", "استُقبل %1 وأُرسل %2")
                                .arg(isolated(VpnTrafficStats::formatBytes(
                                         qint64(check.facts.value(Field::received).toDouble()))),
                                     isolated(VpnTrafficStats::formatBytes(
                                         qint64(check.facts.value(Field::sent).toDouble()))));
    // It is the absence of the fact that means no handshake yet. An age of 0 is a real handshake
    // and goes on to `secondsAgo`, which words it as less than a second.
    if (!check.facts.contains(Field::handshakeAge))
        return QCoreApplication::translate("ProtectionTexts", "%1، لا مصافحة مع السيرفر بعد؛ %2")
            .arg(kind, traffic);
    const qint64 age = qint64(check.facts.value(Field::handshakeAge).toDouble());
    // Each chained `arg` fills the lowest-numbered marker left, so the calls must keep the order
    // kind, age, stale suffix, traffic. No space separates %2 and %3 because the suffix brings its
    // own comma and is empty when the handshake is not flagged as old.
    return QCoreApplication::translate("ProtectionTexts", "%1، آخر مصافحة مع السيرفر %2%3؛ %4")
        .arg(kind)
        .arg(secondsAgo(age))
        .arg(check.result == Result::Notice
                 ? QCoreApplication::translate("ProtectionTexts", "، وهي قديمة")
                 : QString())
        .arg(traffic);
}

} // namespace

QString resultWord(Result result) {
    switch (result) {
    case Result::Ok:
        return QCoreApplication::translate("ProtectionTexts", "سليم");
    case Result::Notice:
        return QCoreApplication::translate("ProtectionTexts", "للعلم");
    case Result::Failed:
        return QCoreApplication::translate("ProtectionTexts", "خلل");
    }
    // Reached only by a value outside the cases above; the switch has no default, which lets a
    // compiler warn when an enumerator is added and not handled.
    return {};
}

QString checkTitle(const QString& check) {
    if (check == TunnelWire::Check::killSwitch)
        return QCoreApplication::translate("ProtectionTexts", "جدار الحماية");
    if (check == TunnelWire::Check::ipv4)
        return QCoreApplication::translate("ProtectionTexts", "اتصالات IPv4");
    if (check == TunnelWire::Check::ipv6)
        return QCoreApplication::translate("ProtectionTexts", "اتصالات IPv6");
    if (check == TunnelWire::Check::dns)
        return QCoreApplication::translate("ProtectionTexts", "أسماء المواقع (DNS)");
    if (check == TunnelWire::Check::routes)
        return QCoreApplication::translate("ProtectionTexts", "مسارات الشبكة المحلية");
    if (check == TunnelWire::Check::engine)
        return QCoreApplication::translate("ProtectionTexts", "محرك WireGuard");
    if (check == TunnelWire::Check::blocked)
        return QCoreApplication::translate("ProtectionTexts", "الحجب");
    // A check this code does not know still gets a title, so its line can be shown with the result
    // word from `checkDetail`.
    return QCoreApplication::translate("ProtectionTexts", "فحص آخر");
}

QString checkDetail(const ProtectionCheckResult& check, const ProtectionStatus& status) {
    const QString& name = check.check;
    if (name == TunnelWire::Check::killSwitch)
        return killSwitchDetail(check);
    if (name == TunnelWire::Check::ipv4 || name == TunnelWire::Check::ipv6)
        return familyDetail(check);
    if (name == TunnelWire::Check::dns)
        return dnsDetail(check);
    if (name == TunnelWire::Check::routes)
        return routesDetail(check, status);
    if (name == TunnelWire::Check::engine)
        return engineDetail(check);
    // Has no helper because the result alone decides. Anything but Ok says that there is neither
    // tunnel nor firewall.
    if (name == TunnelWire::Check::blocked)
        return check.result == Result::Ok
                   ? QCoreApplication::translate(
                         "ProtectionTexts", "لا نفق، وجدار الحماية يحجب كل شيء حتى تقطع الاتصال")
                   : QCoreApplication::translate("ProtectionTexts",
                                                 "لا نفق ولا جدار حماية: اتصالك غير محمي");
    // For an unknown check the facts cannot be interpreted, so the result word stands in for the
    // sentence.
    return resultWord(check.result);
}

QString probeTitle(const QString& probe) {
    if (probe == TunnelWire::Probe::udp)
        return QCoreApplication::translate("ProtectionTexts", "رسالة UDP إلى السيرفر خارج النفق");
    if (probe == TunnelWire::Probe::icmp)
        return QCoreApplication::translate("ProtectionTexts", "رسالة Ping إلى السيرفر خارج النفق");
    if (probe == TunnelWire::Probe::dns)
        return QCoreApplication::translate("ProtectionTexts", "استعلام DNS لخادم الشبكة المحلية");
    if (probe == TunnelWire::Probe::ipv6)
        return QCoreApplication::translate("ProtectionTexts", "رسالة IPv6 خارج النفق");
    return QCoreApplication::translate("ProtectionTexts", "رسالة أخرى");
}

QString probeDetail(const LeakProbeResult& probe) {
    switch (probe.outcome) {
    case LeakProbeResult::Outcome::Blocked:
        return QCoreApplication::translate("ProtectionTexts", "محجوبة، لم تخرج");
    case LeakProbeResult::Outcome::Sent:
        // An empty target takes the sentence without a marker, which avoids a gap where the
        // address would be.
        return probe.target.isEmpty()
                   ? QCoreApplication::translate("ProtectionTexts", "خرجت خارج النفق: تسرّب")
                   : QCoreApplication::translate("ProtectionTexts", "خرجت خارج النفق نحو %1: تسرّب")
                         .arg(isolated(probe.target));
    case LeakProbeResult::Outcome::Skipped:
        return QCoreApplication::translate("ProtectionTexts",
                                           "لم تُرسل: لا حاجة إليها أو تعذّر إرسالها");
    }
    return {};
}

ProtectionCheckResult::Result probeResult(LeakProbeResult::Outcome outcome) {
    switch (outcome) {
    case LeakProbeResult::Outcome::Blocked:
        return Result::Ok;
    case LeakProbeResult::Outcome::Sent:
        return Result::Failed;
    // A skipped probe proves neither a leak nor a block, so it counts as neither Ok nor Failed.
    case LeakProbeResult::Outcome::Skipped:
        return Result::Notice;
    }
    // An unlisted outcome becomes a Notice, so it cannot pass for a good result.
    return Result::Notice;
}

// Does not look at whether the check failed; choosing a failed one is up to the caller.
QString failedNotificationBody(const ProtectionCheckResult& check, const ProtectionStatus& status) {
    return checkTitle(check.check) + QStringLiteral(": ") + checkDetail(check, status);
}

} // namespace ProtectionTexts
