/*
 * Supplies the Arabic source texts, each looked up in the translation at every call, so a caller
 * that asks again after a language change gets the new wording. Without a matching translation the
 * Arabic text itself is returned. The context name and the source text together are the lookup
 * key: editing an Arabic text here detaches its existing translations until they are updated too.
 * Texts holding %1 are returned unfilled, and the caller puts the server's name in with arg().
 */
#pragma once

#include <QCoreApplication>
#include <QString>

// The texts of the client's life on the desktop: the settings screen, the tray and the desktop
// notifications, each read through the installed translation (Arabic source). The status texts
// the tray repeats are the home screen's own.
namespace DesktopTexts {

// Settings screen.
inline QString settingsTitle() {
    return QCoreApplication::translate("DesktopTexts", "الإعدادات");
}
inline QString startWithSession() {
    return QCoreApplication::translate("DesktopTexts", "التشغيل مع بدء الجلسة");
}
// Says that the program then runs hidden in the tray, which is how the autostart entry starts it.
inline QString startWithSessionHint() {
    return QCoreApplication::translate("DesktopTexts", "يعمل البرنامج مخفياً في شريط النظام");
}
inline QString connectAtStart() {
    return QCoreApplication::translate("DesktopTexts", "الاتصال عند التشغيل");
}
// Names two conditions: the last server chosen is used, and only if the account can still use it.
inline QString connectAtStartHint() {
    return QCoreApplication::translate("DesktopTexts",
                                       "بآخر سيرفر اخترته، إن كان ما زال متاحاً لحسابك");
}
inline QString allowLan() {
    return QCoreApplication::translate("DesktopTexts", "السماح بالشبكة المحلية");
}
// Says that printers and home devices stay reachable, and that a change counts from the next
// connection, not for a tunnel already up.
inline QString allowLanHint() {
    return QCoreApplication::translate("DesktopTexts",
                                       "الطابعات وأجهزة المنزل أثناء الاتصال، من الاتصال التالي");
}
inline QString notifications() {
    return QCoreApplication::translate("DesktopTexts", "الإشعارات");
}
inline QString notificationsHint() {
    return QCoreApplication::translate("DesktopTexts", "عند الاتصال وانقطاعه وانتهاء الجلسة");
}
// This choice works below the general one: DesktopNotifier::onFact checks it first, but send still
// drops the notification when notifications are off.
inline QString notifyUserDisconnect() {
    return QCoreApplication::translate("DesktopTexts", "إشعار عند قطع الاتصال بنفسك");
}
inline QString closeQuits() {
    return QCoreApplication::translate("DesktopTexts", "إغلاق النافذة يُنهي البرنامج");
}
// Reads as the second half of closeQuits, describing what happens while that setting is off, its
// default.
inline QString closeQuitsHint() {
    return QCoreApplication::translate("DesktopTexts", "وإلا يبقى البرنامج يعمل في شريط النظام");
}
// Asks the user to try again; it suits a DesktopSettings::setValue that returned false and kept
// the old value.
inline QString settingNotSaved() {
    return QCoreApplication::translate("DesktopTexts", "تعذّر حفظ الإعداد، حاول مرة أخرى");
}

// Settings screen: the DNS servers row and its form.
inline QString dnsServers() {
    return QCoreApplication::translate("DesktopTexts", "خوادم DNS");
}
inline QString dnsServersAutomatic() {
    return QCoreApplication::translate("DesktopTexts", "تلقائي: خوادم السيرفر");
}
// Promises up to three addresses, in step with the three field labels below; a change in the
// number of fields touches this text as well.
inline QString dnsServersToType() {
    return QCoreApplication::translate("DesktopTexts", "حتى ثلاثة عناوين من اختيارك");
}
// Between the servers the row lists.
inline QString dnsServersSeparator() {
    // An Arabic comma and a space; it goes through the translation so that another language can
    // bring its own list separator.
    return QCoreApplication::translate("DesktopTexts", "، ");
}
inline QString dnsFirstServer() {
    return QCoreApplication::translate("DesktopTexts", "خادم DNS الأول");
}
// Marked optional like the third, while the first is not, which agrees with dnsNoneGiven asking
// for at least one address.
inline QString dnsSecondServer() {
    return QCoreApplication::translate("DesktopTexts", "خادم DNS الثاني (اختياري)");
}
inline QString dnsThirdServer() {
    return QCoreApplication::translate("DesktopTexts", "خادم DNS الثالث (اختياري)");
}
inline QString dnsSave() {
    return QCoreApplication::translate("DesktopTexts", "حفظ خوادم DNS");
}
// Tells the user that the saved servers are used from the next connection, so a tunnel already up
// is not said to change.
inline QString dnsSaved() {
    return QCoreApplication::translate("DesktopTexts", "حُفظت خوادم DNS، وتُستخدم من الاتصال التالي");
}
// For input that is not a correct IPv4 or IPv6 address; dnsNotAServer is for an address that
// cannot serve as a DNS server.
inline QString dnsNotAnAddress() {
    return QCoreApplication::translate("DesktopTexts",
                                       "اكتب عنوان IPv4 أو IPv6 صحيحاً، مثل 1.1.1.1");
}
inline QString dnsNotAServer() {
    return QCoreApplication::translate("DesktopTexts", "هذا العنوان لا يصلح خادم DNS");
}
inline QString dnsRepeated() {
    return QCoreApplication::translate("DesktopTexts", "هذا العنوان مكرر");
}
inline QString dnsNoneGiven() {
    return QCoreApplication::translate("DesktopTexts", "أدخل عنوان خادم واحد على الأقل");
}

// Tray menu.
inline QString showWindow() {
    return QCoreApplication::translate("DesktopTexts", "إظهار النافذة");
}
// A translation must keep the %1, or the server's name has no place to go.
inline QString connectTo() {
    return QCoreApplication::translate("DesktopTexts", "اتصال بـ %1");
}
inline QString signInToConnect() {
    return QCoreApplication::translate("DesktopTexts", "سجّل الدخول للاتصال");
}
// The tray's menu entry and the home screen's button while connected.
inline QString disconnect() {
    return QCoreApplication::translate("DesktopTexts", "قطع الاتصال");
}
inline QString lockedServer() {
    return QCoreApplication::translate("DesktopTexts", "%1 يتطلب اشتراكاً مدفوعاً");
}
inline QString quit() {
    return QCoreApplication::translate("DesktopTexts", "إنهاء البرنامج");
}

// Desktop notifications: a title and a line. "Connected" is also the home screen's status.
inline QString connected() {
    return QCoreApplication::translate("DesktopTexts", "متصل");
}
inline QString connectedBody() {
    return QCoreApplication::translate("DesktopTexts", "أنت الآن متصل بـ %1");
}
inline QString disconnectedTitle() {
    return QCoreApplication::translate("DesktopTexts", "تم قطع الاتصال");
}
// Warns that traffic is now unprotected; lostBody adds a call to connect again, because there the
// user did not ask for the disconnect.
inline QString disconnectedBody() {
    return QCoreApplication::translate("DesktopTexts", "اتصالك الآن غير محمي");
}
inline QString lostTitle() {
    return QCoreApplication::translate("DesktopTexts", "انقطع الاتصال");
}
inline QString lostBody() {
    return QCoreApplication::translate("DesktopTexts", "اتصالك الآن غير محمي، اتصل مجدداً");
}
// The home screen's status and the notification's title while the tunnel reconnects.
inline QString reconnecting() {
    return QCoreApplication::translate("DesktopTexts", "جاري إعادة الاتصال...");
}
inline QString reconnectingBody() {
    return QCoreApplication::translate("DesktopTexts", "نحاول إعادة الاتصال بـ %1");
}
inline QString reconnectedTitle() {
    return QCoreApplication::translate("DesktopTexts", "عاد الاتصال");
}
inline QString reconnectedBody() {
    return QCoreApplication::translate("DesktopTexts", "أنت متصل مجدداً بـ %1");
}
inline QString sessionEndedTitle() {
    return QCoreApplication::translate("DesktopTexts", "انتهت الجلسة");
}
inline QString sessionEndedBody() {
    return QCoreApplication::translate("DesktopTexts", "سجّل الدخول مجدداً لمتابعة الاتصال");
}
inline QString keptInTrayTitle() {
    return QCoreApplication::translate("DesktopTexts", "Zelmora VPN ما زال يعمل");
}
// Quotes the tray menu's quit entry word for word, so this text and quit() must change together,
// in the source and in each translation.
inline QString keptInTrayBody() {
    return QCoreApplication::translate(
        "DesktopTexts", "تجده في شريط النظام، ولإنهائه اختر «إنهاء البرنامج» من قائمته");
}

// Home screen, while connected without a network.
inline QString networkUnavailable() {
    return QCoreApplication::translate("DesktopTexts", "الشبكة غير متاحة");
}

} // namespace DesktopTexts
