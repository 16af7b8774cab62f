<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<!-- A few texts of each kind in a language the client does not ship, for test_translations. -->
<TS version="2.1" language="eo" sourcelanguage="ar">
<context>
    <name>ErrorMessages</name>
    <message>
        <source>اسم المستخدم أو كلمة المرور غير صحيحة</source>
        <translation>Malĝusta uzantnomo aŭ pasvorto</translation>
    </message>
    <message>
        <source>انتهت الجلسة، سجّل الدخول مجدداً</source>
        <translation>La seanco finiĝis, ensalutu denove</translation>
    </message>
</context>
<context>
    <name>RegisterErrorMessages</name>
    <message>
        <source>هذا الحقل مطلوب</source>
        <translation>Ĉi tiu kampo estas deviga</translation>
    </message>
    <message>
        <source>اسم المستخدم مطلوب</source>
        <translation>Uzantnomo estas deviga</translation>
    </message>
</context>
<context>
    <name>TunnelErrorMessages</name>
    <message>
        <source>حدث خطأ في خدمة النفق، حاول مجدداً، وإن تكرر فأعد تشغيل الجهاز</source>
        <translation>La tunela servo eraris, reprovu</translation>
    </message>
</context>
<context>
    <name>Validators</name>
    <message>
        <source>حقل %1 مطلوب</source>
        <translation>La kampo %1 estas deviga</translation>
    </message>
</context>
<context>
    <name>AccountFormPresenter</name>
    <message>
        <source>الاسم</source>
        <translation>Nomo</translation>
    </message>
</context>
<context>
    <name>DesktopTexts</name>
    <message>
        <source>قطع الاتصال</source>
        <translation>Malkonekti</translation>
    </message>
</context>
<context>
    <name>HomePresenter</name>
    <message>
        <source>جاري الاتصال...</source>
        <translation>Konektante...</translation>
    </message>
</context>
<context>
    <name>LegalPage</name>
    <message>
        <source>شروط الاستخدام</source>
        <translation>Uzkondiĉoj</translation>
    </message>
</context>
<context>
    <name>AppBackButton</name>
    <message>
        <source>رجوع</source>
        <translation>Reen</translation>
    </message>
</context>
</TS>
