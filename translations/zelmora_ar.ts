<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ar" sourcelanguage="ar">
<context>
    <name>AboutPresenter</name>
    <message>
        <source>حمّل تطبيق Zelmora VPN للحصول على تصفّح آمن وسريع:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تم نسخ نص الدعوة، الصقه حيث تريد لمشاركته</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الإصدار…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الإصدار %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تحديث جديد متاح</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الإصدار %1 متاح، اضغط للتحديث</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AboutScreen</name>
    <message>
        <source>حول التطبيق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>حماية. سرعة. خصوصية.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تطبيق Zelmora VPN يمنحك تجربة تصفّح آمنة ومجهولة الهوية، مدعوماً بأحدث تقنيات التشفير وبروتوكول WireGuard للحصول على سرعة فائقة وحماية متقدمة في كل اتصال.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>سياسة الخصوصية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>شروط الاستخدام</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تواصل ودعم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>شارك التطبيق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>‏© Zelmora VPN. جميع الحقوق محفوظة.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AccountFormPresenter</name>
    <message>
        <source>تم إنشاء الحساب، سجّل دخولك الآن</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الكنية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الاسم</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppBackButton</name>
    <message>
        <source>رجوع</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>AppGateCubit</name>
    <message>
        <source>يتوفّر إصدار أحدث من التطبيق. حدّث الآن للحصول على آخر التحسينات.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الإصدار %1 متاح الآن. حدّث التطبيق للحصول على آخر التحسينات.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ConnectionStats</name>
    <message>
        <source>المدة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تنزيل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رفع</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DesktopTexts</name>
    <message>
        <source>الإعدادات</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>التشغيل مع بدء الجلسة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يعمل البرنامج مخفياً في شريط النظام</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الاتصال عند التشغيل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>بآخر سيرفر اخترته، إن كان ما زال متاحاً لحسابك</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>السماح بالشبكة المحلية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الطابعات وأجهزة المنزل أثناء الاتصال، من الاتصال التالي</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الإشعارات</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>عند الاتصال وانقطاعه وانتهاء الجلسة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إشعار عند قطع الاتصال بنفسك</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إغلاق النافذة يُنهي البرنامج</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>وإلا يبقى البرنامج يعمل في شريط النظام</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر حفظ الإعداد، حاول مرة أخرى</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إظهار النافذة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اتصال بـ %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>قطع الاتصال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 يتطلب اشتراكاً مدفوعاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إنهاء البرنامج</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>متصل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>أنت الآن متصل بـ %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تم قطع الاتصال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اتصالك الآن غير محمي</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>انقطع الاتصال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اتصالك الآن غير محمي، اتصل مجدداً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جاري إعادة الاتصال...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نحاول إعادة الاتصال بـ %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>عاد الاتصال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>أنت متصل مجدداً بـ %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>انتهت الجلسة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>سجّل الدخول مجدداً لمتابعة الاتصال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zelmora VPN ما زال يعمل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تجده في شريط النظام، ولإنهائه اختر «إنهاء البرنامج» من قائمته</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الشبكة غير متاحة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خوادم DNS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تلقائي: خوادم السيرفر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>حتى ثلاثة عناوين من اختيارك</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خادم DNS الأول</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خادم DNS الثاني (اختياري)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خادم DNS الثالث (اختياري)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>حفظ خوادم DNS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>حُفظت خوادم DNS، وتُستخدم من الاتصال التالي</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اكتب عنوان IPv4 أو IPv6 صحيحاً، مثل 1.1.1.1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هذا العنوان لا يصلح خادم DNS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هذا العنوان مكرر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>أدخل عنوان خادم واحد على الأقل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>، </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>سجّل الدخول للاتصال</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>EmergencyScreen</name>
    <message>
        <source>الخدمة غير متاحة مؤقتاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نُجري تحديثات حالياً، يرجى المحاولة بعد قليل.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إعادة المحاولة</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ErrorMessages</name>
    <message>
        <source>انتهت الجلسة، سجّل الدخول مجدداً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الخادم لم يقبل هذا الطلب، حدّث التطبيق وحاول مرة أخرى</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الخادم غير متاح حالياً، حاول لاحقاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إعدادات السيرفر غير صالحة، تواصل مع الدعم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اسم المستخدم أو كلمة المرور غير صحيحة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هذا الحساب معطّل، تواصل مع الدعم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هذا الحساب غير مسجّل في بوت تيليجرام، سجّل عبر البوت أولاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>البيانات المرسلة غير صالحة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الخدمة غير متاحة حالياً، حاول لاحقاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خدمة تسجيل الدخول غير متاحة حالياً، حاول بعد قليل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هذا السيرفر لم يعد متاحاً، اختر سيرفراً آخر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هذا السيرفر متوقف حالياً، اختر سيرفراً آخر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هذا السيرفر ممتلئ حالياً، اختر سيرفراً آخر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هذا السيرفر متاح للاشتراك المدفوع فقط</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هذا السيرفر لا يدعم WireGuard، اختر سيرفراً آخر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خدمة WireGuard متوقفة على هذا السيرفر حالياً، حاول لاحقاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>وصلت للحد الأقصى من الأجهزة المرتبطة بحسابك، تواصل مع الدعم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>مفتاح الاتصال غير موجود، حاول مرة أخرى</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجري إلغاء مفتاح قديم لهذا السيرفر، حاول بعد قليل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر تجهيز الاتصال بهذا السيرفر، حاول لاحقاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر تجديد مفتاح الاتصال، حاول لاحقاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر إلغاء مفتاح الاتصال، حاول لاحقاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا تملك صلاحية لهذا الطلب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>انتهت مهلة الاتصال، حاول مرة أخرى</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>حدث خطأ غير متوقع، حاول مرة أخرى</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>FailureView</name>
    <message>
        <source>إعادة المحاولة</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ForceUpdateScreen</name>
    <message>
        <source>تحديث مطلوب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هذه النسخة من التطبيق لم تعد مدعومة. يرجى التحديث إلى أحدث إصدار للمتابعة.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تحديث</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>GoldSpinner</name>
    <message>
        <source>جارٍ التحميل</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomePresenter</name>
    <message>
        <source>اختر سيرفراً أولاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جاري القطع...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جاري الاتصال...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جاري التحقق...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جاري تجهيز الإعدادات...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جاري...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جاري التهيئة...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>غير متصل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا توجد سيرفرات متاحة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تواصل مع الدعم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر تحميل السيرفرات</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جاري تحميل السيرفرات...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1، %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اتصال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الإنترنت محجوب حتى تقطع الاتصال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>السيرفر بلا DNS فلن تُفتح المواقع، حدّد خوادم DNS من الإعدادات</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>HomeScreen</name>
    <message>
        <source>حسابي</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>حول التطبيق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اتصال آمن ومشفّر</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LegalPage</name>
    <message>
        <source>شروط الاستخدام</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>سياسة الخصوصية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نعمل على إعداد %1 وستكون متاحة في تحديث قادم.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LegalScreen</name>
    <message>
        <source>سيتم التحديث قريباً</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LinkActions</name>
    <message>
        <source>تعذّر فتح الرابط</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر فتح تطبيق تيليجرام، تأكد من تثبيته</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>دعم Zelmora VPN</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>LoginScreen</name>
    <message>
        <source>مرحباً بك</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>سجّل دخولك للاستمتاع باتصال آمن وسريع</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تسجيل الدخول</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اسم المستخدم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>كلمة المرور</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نسيت كلمة المرور؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تسجيل دخول</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ليس لديك حساب؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إنشاء حساب</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MaintenanceScreen</name>
    <message>
        <source>التطبيق تحت الصيانة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إعادة المحاولة</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>PrimaryButton</name>
    <message>
        <source>جارٍ التنفيذ</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfilePresenter</name>
    <message>
        <source>اسم المستخدم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نوع الاشتراك</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>مدفوع</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>مجاني</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ينتهي الاشتراك في</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>صلاحية الحساب حتى</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اشتراك مدفوع</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>حساب مجاني</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileScreen</name>
    <message>
        <source>حسابي</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProtectionTexts</name>
    <message>
        <source>تمر عبر النفق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>محجوبة خارج النفق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا مسار لها، فلا يخرج منها شيء</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تخرج خارج النفق عبر %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>قواعده كما وضعها التطبيق تماماً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نفق جزئي: لا يحجب ما يمر خارجه</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>موجود، وتعذّرت مقارنته بما وضعه التطبيق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>أُزيل جدار الحماية من النظام</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>غيّر أحدهم قواعد جدار الحماية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>، </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تُطلب خارج النفق من %1 (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا يُوصل إلى %1 عبر النفق، وطلباته محجوبة أو تبقى على الجهاز (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا يوجد خادم DNS مسمّى (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تُطلب من %1 عبر النفق (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 عبر %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا مسار يلتف حول النفق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>أضافت الشبكة المحلية مساراً إلى %1؛ %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جدار الحماية يحجب ما يسلكه</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ما يسلكه يمر خارج النفق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّرت قراءة واجهة النفق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>النواة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>استُقبل %1 وأُرسل %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1، لا مصافحة مع السيرفر بعد؛ %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>، وهي قديمة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>سليم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>للعلم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خلل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جدار الحماية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اتصالات IPv4</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اتصالات IPv6</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>أسماء المواقع (DNS)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>مسارات الشبكة المحلية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>محرك WireGuard</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الحجب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>فحص آخر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا نفق، وجدار الحماية يحجب كل شيء حتى تقطع الاتصال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا نفق ولا جدار حماية: اتصالك غير محمي</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رسالة UDP إلى السيرفر خارج النفق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رسالة Ping إلى السيرفر خارج النفق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>استعلام DNS لخادم الشبكة المحلية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رسالة IPv6 خارج النفق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رسالة أخرى</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>محجوبة، لم تخرج</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خرجت خارج النفق: تسرّب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خرجت خارج النفق نحو %1: تسرّب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لم تُرسل: لا حاجة إليها أو تعذّر إرسالها</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الحماية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>محمي</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الحماية غير مكتملة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>فُحص الآن من جهازك مباشرة، لا مما طلبه التطبيق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا يوجد نفق الآن، وجدار الحماية يحجب الاتصال حتى تقطعه بنفسك</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا يوجد نفق ولا حجب، فلا شيء يُفحص</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جاري قراءة الحماية...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الفحص الذاتي</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>نرسل رسائل صغيرة يجب ألا تخرج خارج النفق، ولا تتجاوز شبكتك المحلية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>افحص الآن</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>جاري الفحص...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لم يخرج شيء خارج النفق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خرج بعضها خارج النفق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر الفحص، حاول مرة أخرى</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا يوجد نفق لفحصه</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الحماية: %1، اضغط لعرض التفاصيل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1: %2، %3</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تُطلب من خادمك %1 على الشبكة المحلية (%2)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>قبل أقل من ثانية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>قبل ثانية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>قبل ثانيتين</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>قبل %1 ثوانٍ</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>قبل %1 ثانية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1، آخر مصافحة مع السيرفر %2%3؛ %4</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RegisterCubit</name>
    <message>
        <source>حدث خطأ في الخادم، يرجى المحاولة لاحقاً</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RegisterErrorMessages</name>
    <message>
        <source>اسم المستخدم مسجل مسبقاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اسم المستخدم مطلوب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن يكون اسم المستخدم بين 3 و 20 حرفاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن يبدأ اسم المستخدم بحرف إنجليزي</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن يحتوي اسم المستخدم على أحرف إنجليزية وأرقام وشرطة سفلية (_) فقط</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>كلمة المرور مطلوبة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن تتكون كلمة المرور من 8 أحرف على الأقل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن تحتوي كلمة المرور على رقم واحد على الأقل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن تحتوي كلمة المرور على حرف كبير واحد على الأقل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن يكون الاسم الأول بين 3 و 50 حرفاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يمكن أن يحتوي الاسم الأول على أحرف ومسافات والرموز التالية: - &apos; . فقط</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن يكون اسم العائلة بين 3 و 50 حرفاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يمكن أن يحتوي اسم العائلة على أحرف ومسافات والرموز التالية: - &apos; . فقط</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن يكون الاسم حرفين على الأقل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن يكون الاسم ثلاثة أحرف على الأقل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب ألا يتجاوز الاسم 50 حرفاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يمكن أن يحتوي الاسم على أحرف ومسافات وشرطات فقط</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>صيغة رقم الهاتف غير صحيحة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رقم الهاتف مسجل مسبقاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رمز التسجيل غير موجود أو منتهي الصلاحية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خطأ في رمز التسجيل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رمز التسجيل غير صالح</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>حدث خطأ في الخادم، يرجى المحاولة لاحقاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>فشل التسجيل، يرجى المحاولة مرة أخرى</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>حساب تيليغرام هذا مرتبط بمستخدم آخر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>البيانات المدخلة غير صحيحة، يرجى التحقق منها</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هذا الحقل مطلوب</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RegisterIntroScreen</name>
    <message>
        <source>إنشاء حساب جديد</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لإنشاء حساب نستخدم حساب تيليجرام الخاص بك لتوثيق هويتك</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اضغط على الزر أدناه لفتح بوت التسجيل في تيليجرام ثم اضغط Start</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>سيرسل لك البوت رابطاً يعيدك إلى التطبيق لإكمال بياناتك</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>المتابعة عبر تيليجرام</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لديك حساب بالفعل؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تسجيل الدخول</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RegisterScreen</name>
    <message>
        <source>أكمل بيانات حسابك</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تم توثيق حساب تيليجرام، بقي اختيار اسم مستخدم وكلمة مرور</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إنشاء حساب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الكنية</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>الاسم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اسم المستخدم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رقم الموبايل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>كلمة المرور</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تأكيد كلمة المرور</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر إنشاء الحساب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>موافق</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تم إنشاء الحساب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تم إنشاء حسابك بنجاح. سجّل دخولك الآن للبدء.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>RootGateModel</name>
    <message>
        <source>نُجري بعض أعمال الصيانة حالياً، يرجى المحاولة بعد قليل.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تحديث جديد متاح</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServerListPresenter</name>
    <message>
        <source>هذا السيرفر متاح للاشتراك المدفوع فقط</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا توجد سيرفرات متاحة حالياً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>مجاني</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>مدفوع</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1، %2</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1، مقفل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1، محدد</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ServersScreen</name>
    <message>
        <source>اختر السيرفر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>السيرفرات المدفوعة تحتاج اشتراكاً مدفوعاً لفتحها</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>SignOutAction</name>
    <message>
        <source>جارٍ تسجيل الخروج…</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تسجيل الخروج</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>هل تريد تسجيل الخروج من حسابك؟</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خروج</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إلغاء</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>TunnelErrorMessages</name>
    <message>
        <source>حدث خطأ في خدمة النفق، حاول مجدداً، وإن تكرر فأعد تشغيل الجهاز</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رفضت خدمة النفق طلب التطبيق، حدّث التطبيق وخدمة النفق إلى آخر إصدار ثم حاول مجدداً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رفضت خدمة النفق إعدادات هذا السيرفر، جرّب سيرفراً آخر أو تواصل مع الدعم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر تشغيل محرك WireGuard على جهازك، حاول مجدداً، وإن تكرر فأعد تشغيل الجهاز</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر ضبط خوادم DNS الخاصة بالـ VPN على جهازك، فلم يتم الاتصال حفاظاً على خصوصيتك. حاول مجدداً أو جرّب سيرفراً آخر</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ليس لحسابك إذن باستخدام خدمة النفق. أضفه إلى مجموعة zelmora بالأمر: sudo usermod -aG zelmora $USER ثم سجّل الخروج وادخل من جديد</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>النفق يعمل لمستخدم آخر على هذا الجهاز، اطلب منه قطع الاتصال أولاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خدمة النفق zelmora-tunneld غير مثبتة أو لا تعمل. ثبّت حزمة zelmora-tunneld أو شغّلها بالأمر: sudo systemctl start zelmora-tunneld ثم حاول مجدداً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خدمة النفق لا تستجيب، انتظر قليلاً وحاول مجدداً، وإن تكرر فأعد تشغيلها بالأمر: sudo systemctl restart zelmora-tunneld</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>خدمة النفق لا تستجيب، والإنترنت محجوب حتى تعود</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>UpdatePromptDialog</name>
    <message>
        <source>لاحقاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تحديث</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Validators</name>
    <message>
        <source>أدخل اسم المستخدم</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>أدخل كلمة المرور</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>اسم المستخدم مطلوب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن يكون اسم المستخدم بين 3 و 20 حرفاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن يبدأ اسم المستخدم بحرف إنجليزي</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يمكن أن يحتوي اسم المستخدم على أحرف إنجليزية، أرقام وشرطة سفلية (_) فقط</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>كلمة المرور مطلوبة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن تتكون كلمة المرور من 8 أحرف على الأقل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن تحتوي كلمة المرور على رقم واحد على الأقل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن تحتوي كلمة المرور على حرف كبير واحد على الأقل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يرجى تأكيد كلمة المرور</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>كلمتا المرور غير متطابقتين</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رقم الهاتف مطلوب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>صيغة رقم الهاتف غير صحيحة</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>رقم الهاتف قصير جداً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>حقل %1 مطلوب</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن يحتوي %1 على ثلاثة أحرف على الأقل</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>لا يمكن أن يتجاوز %1 خمسين حرفاً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>يجب أن يبدأ وينتهي %1 بحرف، ويمكن أن يحتوي على أحرف، فراغات، شرطات، فواصل عليا أو نقاط فقط</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VisibilityToggle</name>
    <message>
        <source>إظهار كلمة المرور</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إخفاء كلمة المرور</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VpnBloc</name>
    <message>
        <source>فشل تهيئة الـ VPN: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>فشل الاتصال: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>حدث خطأ في الاتصال</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر قطع الاتصال، حاول مرة أخرى</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تعذّر قطع الاتصال: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>السيرفر لا يستجيب. قد يكون برنامج على جهازك أو شبكتك يحجب اتصال الـ VPN (مثل zapret أو GoodbyeDPI أو برنامج حماية أو VPN آخر)، أوقفه وحاول مجدداً أو جرّب سيرفراً آخر</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>WelcomeScreen</name>
    <message>
        <source>اتصال آمن وسريع، سجّل دخولك أو أنشئ حساباً جديداً</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>تسجيل الدخول</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>إنشاء حساب جديد</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
