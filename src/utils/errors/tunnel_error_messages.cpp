/*
 * Turns a failure code into the Arabic sentence shown for it. The code is looked up in a table of
 * source strings that is built once, and the string found goes through tr() at the moment of the
 * call, so the answer follows the translators installed then. A code without a row takes the
 * internal failure's sentence.
 */
#include "utils/errors/tunnel_error_messages.h"

#include <QHash>

QString TunnelErrorMessages::forCode(const QString& code) {
    // Built on the first call and then kept. QT_TRANSLATE_NOOP leaves the literal as it is and
    // only marks it for lupdate; its context must stay equal to the class name, because tr() below
    // looks the text up under that context.
    static const QHash<QString, const char*> byCode{
        {internal, QT_TRANSLATE_NOOP("TunnelErrorMessages",
                                     "حدث خطأ في خدمة النفق، حاول مجدداً، وإن تكرر فأعد تشغيل "
                                     "الجهاز")},
        {badRequest, QT_TRANSLATE_NOOP("TunnelErrorMessages",
                                       "رفضت خدمة النفق طلب التطبيق، حدّث التطبيق وخدمة النفق إلى "
                                       "آخر إصدار ثم حاول مجدداً")},
        {configRefused, QT_TRANSLATE_NOOP("TunnelErrorMessages",
                                          "رفضت خدمة النفق إعدادات هذا السيرفر، جرّب سيرفراً آخر أو "
                                          "تواصل مع الدعم")},
        {engine, QT_TRANSLATE_NOOP("TunnelErrorMessages",
                                   "تعذّر تشغيل محرك WireGuard على جهازك، حاول مجدداً، وإن تكرر فأعد "
                                   "تشغيل الجهاز")},
        {dns, QT_TRANSLATE_NOOP("TunnelErrorMessages",
                                "تعذّر ضبط خوادم DNS الخاصة بالـ VPN على جهازك، فلم يتم الاتصال "
                                "حفاظاً على خصوصيتك. حاول مجدداً أو جرّب سيرفراً آخر")},
        {accessDenied, QT_TRANSLATE_NOOP("TunnelErrorMessages",
                                         "ليس لحسابك إذن باستخدام خدمة النفق. أضفه إلى مجموعة "
                                         "zelmora بالأمر: sudo usermod -aG zelmora $USER ثم سجّل "
                                         "الخروج وادخل من جديد")},
        {notOwner, QT_TRANSLATE_NOOP("TunnelErrorMessages",
                                     "النفق يعمل لمستخدم آخر على هذا الجهاز، اطلب منه قطع الاتصال "
                                     "أولاً")},
        {unreachable, QT_TRANSLATE_NOOP("TunnelErrorMessages",
                                        "خدمة النفق zelmora-tunneld غير مثبتة أو لا تعمل. ثبّت حزمة "
                                        "zelmora-tunneld أو شغّلها بالأمر: sudo systemctl start "
                                        "zelmora-tunneld ثم حاول مجدداً")},
        {noAnswer, QT_TRANSLATE_NOOP("TunnelErrorMessages",
                                     "خدمة النفق لا تستجيب، انتظر قليلاً وحاول مجدداً، وإن تكرر فأعد "
                                     "تشغيلها بالأمر: sudo systemctl restart zelmora-tunneld")},
    };
    // The inner lookup supplies the fallback: "xyz" has no row, so the text of `internal` is used.
    // Without it value() would give a null pointer, so the row for `internal` must stay.
    return tr(byCode.value(code, byCode.value(internal)));
}

QString TunnelErrorMessages::serviceNotResponding() {
    return tr("خدمة النفق لا تستجيب، والإنترنت محجوب حتى تعود");
}
