#pragma once

#include "models/protection_status.h"

#include <QCoreApplication>
#include <QString>

// The Arabic of the protection row, the protection screen, its self-test, and the tray's and
// notification's warning: every text of them, and the one place that turns a check's facts into a
// sentence.
namespace ProtectionTexts {

inline QString title() {
    return QCoreApplication::translate("ProtectionTexts", "الحماية");
}
inline QString protectedWord() {
    return QCoreApplication::translate("ProtectionTexts", "محمي");
}
inline QString incomplete() {
    return QCoreApplication::translate("ProtectionTexts", "الحماية غير مكتملة");
}

inline QString readNow() {
    return QCoreApplication::translate("ProtectionTexts",
                                       "فُحص الآن من جهازك مباشرة، لا مما طلبه التطبيق");
}
inline QString blockedIntro() {
    return QCoreApplication::translate(
        "ProtectionTexts", "لا يوجد نفق الآن، وجدار الحماية يحجب الاتصال حتى تقطعه بنفسك");
}
inline QString nothingToCheck() {
    return QCoreApplication::translate("ProtectionTexts", "لا يوجد نفق ولا حجب، فلا شيء يُفحص");
}
inline QString checking() {
    return QCoreApplication::translate("ProtectionTexts", "جاري قراءة الحماية...");
}

inline QString selfTestTitle() {
    return QCoreApplication::translate("ProtectionTexts", "الفحص الذاتي");
}
inline QString selfTestIntro() {
    return QCoreApplication::translate(
        "ProtectionTexts", "نرسل رسائل صغيرة يجب ألا تخرج خارج النفق، ولا تتجاوز شبكتك المحلية");
}
inline QString selfTestButton() {
    return QCoreApplication::translate("ProtectionTexts", "افحص الآن");
}
inline QString selfTestRunning() {
    return QCoreApplication::translate("ProtectionTexts", "جاري الفحص...");
}
inline QString selfTestClean() {
    return QCoreApplication::translate("ProtectionTexts", "لم يخرج شيء خارج النفق");
}
inline QString selfTestLeaked() {
    return QCoreApplication::translate("ProtectionTexts", "خرج بعضها خارج النفق");
}
inline QString selfTestFailed() {
    return QCoreApplication::translate("ProtectionTexts", "تعذّر الفحص، حاول مرة أخرى");
}
inline QString selfTestNothing() {
    return QCoreApplication::translate("ProtectionTexts", "لا يوجد نفق لفحصه");
}

// What a screen reader says of the row and of a line: the name, the result, what was found.
inline QString rowName(const QString& label) {
    return QCoreApplication::translate("ProtectionTexts", "الحماية: %1، اضغط لعرض التفاصيل")
        .arg(label);
}
inline QString lineName(const QString& title, const QString& resultWord, const QString& detail) {
    return QCoreApplication::translate("ProtectionTexts", "%1: %2، %3")
        .arg(title, resultWord, detail);
}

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
