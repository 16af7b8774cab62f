/*
 * Holds user-visible texts as inline constants, so that the files including it share one object
 * per text. Those with %1 must be completed with arg() before they are shown, and a translation
 * has to keep that marker; the others are used as they stand.
 */
#pragma once

#include <QString>

// The Arabic texts of the client's life on the desktop: the settings screen, the tray and the
// desktop notifications. The status texts the tray repeats are the home screen's own.
namespace DesktopTexts {

// Settings screen.
inline const QString settingsTitle = QStringLiteral("الإعدادات");
inline const QString startWithSession = QStringLiteral("التشغيل مع بدء الجلسة");
// Tells the user the program starts hidden in the tray, which is what AutostartEntry's --hidden
// flag asks for.
inline const QString startWithSessionHint = QStringLiteral("يعمل البرنامج مخفياً في شريط النظام");
inline const QString connectAtStart = QStringLiteral("الاتصال عند التشغيل");
// Promises a connection only if the last chosen server is still available to the account.
inline const QString connectAtStartHint =
    QStringLiteral("بآخر سيرفر اخترته، إن كان ما زال متاحاً لحسابك");
inline const QString allowLan = QStringLiteral("السماح بالشبكة المحلية");
// Says the choice applies from the next connection, so a running one is not expected to change.
inline const QString allowLanHint =
    QStringLiteral("الطابعات وأجهزة المنزل أثناء الاتصال، من الاتصال التالي");
inline const QString notifications = QStringLiteral("الإشعارات");
inline const QString notificationsHint = QStringLiteral("عند الاتصال وانقطاعه وانتهاء الجلسة");
inline const QString notifyUserDisconnect = QStringLiteral("إشعار عند قطع الاتصال بنفسك");
inline const QString closeQuits = QStringLiteral("إغلاق النافذة يُنهي البرنامج");
// Describes the setting when it is off: the program stays in the tray.
inline const QString closeQuitsHint = QStringLiteral("وإلا يبقى البرنامج يعمل في شريط النظام");
inline const QString settingNotSaved = QStringLiteral("تعذّر حفظ الإعداد، حاول مرة أخرى");

// Tray menu.
inline const QString showWindow = QStringLiteral("إظهار النافذة");
inline const QString connectTo = QStringLiteral("اتصال بـ %1");
inline const QString disconnect = QStringLiteral("قطع الاتصال");
inline const QString lockedServer = QStringLiteral("%1 يتطلب اشتراكاً مدفوعاً");
// keptInTrayBody quotes this label word for word, so the two must change together.
inline const QString quit = QStringLiteral("إنهاء البرنامج");

// Desktop notifications: a title and a line.
inline const QString connectedTitle = QStringLiteral("متصل");
// NotificationRules fills %1 with the server's name, or its code when the name is empty.
inline const QString connectedBody = QStringLiteral("أنت الآن متصل بـ %1");
inline const QString disconnectedTitle = QStringLiteral("تم قطع الاتصال");
inline const QString disconnectedBody = QStringLiteral("اتصالك الآن غير محمي");
inline const QString lostTitle = QStringLiteral("انقطع الاتصال");
// Differs from disconnectedBody by asking the user to connect again, since this loss was not their
// choice.
inline const QString lostBody = QStringLiteral("اتصالك الآن غير محمي، اتصل مجدداً");
inline const QString reconnectingTitle = QStringLiteral("جاري إعادة الاتصال...");
inline const QString reconnectingBody = QStringLiteral("نحاول إعادة الاتصال بـ %1");
inline const QString reconnectedTitle = QStringLiteral("عاد الاتصال");
inline const QString reconnectedBody = QStringLiteral("أنت متصل مجدداً بـ %1");
inline const QString sessionEndedTitle = QStringLiteral("انتهت الجلسة");
inline const QString sessionEndedBody = QStringLiteral("سجّل الدخول مجدداً لمتابعة الاتصال");
inline const QString keptInTrayTitle = QStringLiteral("Zelmora VPN ما زال يعمل");
inline const QString keptInTrayBody =
    QStringLiteral("تجده في شريط النظام، ولإنهائه اختر «إنهاء البرنامج» من قائمته");

// Home screen, while connected without a network.
inline const QString networkUnavailable = QStringLiteral("الشبكة غير متاحة");

} // namespace DesktopTexts
