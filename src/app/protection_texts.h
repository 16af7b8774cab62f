#pragma once

#include "models/protection_status.h"

#include <QString>

// The Arabic of the protection row, the protection screen, its self-test, and the tray's and
// notification's warning: every text of them, and the one place that turns a check's facts into a
// sentence.
namespace ProtectionTexts {

inline const QString title = QStringLiteral("الحماية");
inline const QString protectedWord = QStringLiteral("محمي");
inline const QString incomplete = QStringLiteral("الحماية غير مكتملة");
inline const QString openDetails = QStringLiteral("اضغط لعرض التفاصيل");

inline const QString readNow = QStringLiteral("فُحص الآن من جهازك مباشرة، لا مما طلبه التطبيق");
inline const QString blockedIntro =
    QStringLiteral("لا يوجد نفق الآن، وجدار الحماية يحجب الاتصال حتى تقطعه بنفسك");
inline const QString nothingToCheck = QStringLiteral("لا يوجد نفق ولا حجب، فلا شيء يُفحص");
inline const QString checking = QStringLiteral("جاري قراءة الحماية...");

inline const QString selfTestTitle = QStringLiteral("الفحص الذاتي");
inline const QString selfTestIntro =
    QStringLiteral("نرسل رسائل صغيرة يجب ألا تخرج خارج النفق، ولا تتجاوز شبكتك المحلية");
inline const QString selfTestButton = QStringLiteral("افحص الآن");
inline const QString selfTestRunning = QStringLiteral("جاري الفحص...");
inline const QString selfTestClean = QStringLiteral("لم يخرج شيء خارج النفق");
inline const QString selfTestLeaked = QStringLiteral("خرج بعضها خارج النفق");
inline const QString selfTestFailed = QStringLiteral("تعذّر الفحص، حاول مرة أخرى");
inline const QString selfTestNothing = QStringLiteral("لا يوجد نفق لفحصه");

// The result word of a check or a probe.
QString resultWord(ProtectionCheckResult::Result result);
QString checkTitle(const QString& check);
// The sentence for a check; `status` gives what other checks of the same report tell.
QString checkDetail(const ProtectionCheckResult& check, const ProtectionStatus& status);

QString probeTitle(const QString& probe);
QString probeDetail(const LeakProbeResult& probe);
// A probe's outcome as a check's result: blocked is good, sent is a failure.
ProtectionCheckResult::Result probeResult(LeakProbeResult::Outcome outcome);

// The notification when a check fails while connected.
QString failedNotificationBody(const ProtectionCheckResult& check, const ProtectionStatus& status);

} // namespace ProtectionTexts
