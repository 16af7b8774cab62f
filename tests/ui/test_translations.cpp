/*
 * Checks that the Arabic source texts of the client reach its users unchanged and can be
 * translated. At startup lupdate scans the source tree once, and its output is parsed into sets of
 * texts by context and by file, which the later tests only read. Hand-written tables are then
 * compared with those sets and with what the installed translators return. A second check runs the
 * other way: a small scanner pulls string literals out of the sources and looks for Arabic ones
 * that lupdate did not collect. Translators are application-wide state, so each test records those
 * it installs and cleanup removes them before the next one runs.
 */
#include "app/account_form_presenter.h"
#include "app/home_presenter.h"
#include "app/legal_page.h"
#include "app/view_setup.h"
#include "bloc/vpn/vpn_state.h"
#include "config/app_translations.h"
#include "desktop/desktop_texts.h"
#include "utils/errors/error_messages.h"
#include "utils/errors/register_error_messages.h"
#include "utils/errors/tunnel_error_messages.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtQml/qqmlextensionplugin.h>

#include <functional>
#include <memory>

// A statically linked QML plugin has to be named like this, or the linker may drop it and the
// import in backButtonLabel would find no module.
Q_IMPORT_QML_PLUGIN(ZelmoraPlugin)
Q_IMPORT_QML_PLUGIN(ZelmoraAppPlugin)

namespace {

// A comment with this on a literal's line or the line before it says why that Arabic literal
// is data rather than a text a user reads (a word matched in input, say).
const QString notShownMarker = QStringLiteral("not shown to users");

// The texts users read, byte for byte, with the translation context that holds each: the file's
// base name for QML, the class for C++, the namespace for DesktopTexts.
struct ContextTexts {
    // Must equal the context name lupdate writes, since it is both the key into
    // Collected::byContext and the first argument of translate().
    const char* context;
    QStringList texts;
};
// Built on first call and kept for the whole run, so callers can hold references into it.
const QList<ContextTexts>& quotedTexts() {
    // The same text may stand under several contexts, because a translation is looked up by
    // context and source together. Long entries are split into adjacent literals that the compiler
    // joins, so a comma left out between two entries silently merges them into one text, which
    // then fails as not collected.
    static const QList<ContextTexts> table{
        {"AboutPresenter",
         {
             "حمّل تطبيق Zelmora VPN للحصول على تصفّح آمن وسريع:",
             "الإصدار…",
             "تحديث جديد متاح",
         }},
        {"AboutScreen",
         {
             "حول التطبيق",
             "حماية. سرعة. خصوصية.",
             "تطبيق Zelmora VPN يمنحك تجربة تصفّح آمنة ومجهولة الهوية، مدعوماً بأحدث تقنيات التشفير "
             "وبروتوكول WireGuard للحصول على سرعة فائقة وحماية متقدمة في كل اتصال.",
             "سياسة الخصوصية",
             "شروط الاستخدام",
             "تواصل ودعم",
             "شارك التطبيق",
         }},
        {"AccountFormPresenter",
         {
             "تم إنشاء الحساب، سجّل دخولك الآن",
             "الكنية",
             "الاسم",
         }},
        {"AppBackButton", {"رجوع"}},
        {"AppGateCubit", {"يتوفّر إصدار أحدث من التطبيق. حدّث الآن للحصول على آخر التحسينات."}},
        {"ConnectionStats",
         {
             "المدة",
             "تنزيل",
             "رفع",
         }},
        {"DesktopTexts",
         {
             "متصل",
             "جاري إعادة الاتصال...",
         }},
        {"EmergencyScreen",
         {
             "الخدمة غير متاحة مؤقتاً",
             "نُجري تحديثات حالياً، يرجى المحاولة بعد قليل.",
             "إعادة المحاولة",
         }},
        {"ErrorMessages",
         {
             "انتهت الجلسة، سجّل الدخول مجدداً",
             "الخادم غير متاح حالياً، حاول لاحقاً",
             "إعدادات السيرفر غير صالحة، تواصل مع الدعم",
             "اسم المستخدم أو كلمة المرور غير صحيحة",
             "هذا الحساب معطّل، تواصل مع الدعم",
             "هذا الحساب غير مسجّل في بوت تيليجرام، سجّل عبر البوت أولاً",
             "البيانات المرسلة غير صالحة",
             "الخدمة غير متاحة حالياً، حاول لاحقاً",
             "خدمة تسجيل الدخول غير متاحة حالياً، حاول بعد قليل",
             "هذا السيرفر لم يعد متاحاً، اختر سيرفراً آخر",
             "هذا السيرفر متوقف حالياً، اختر سيرفراً آخر",
             "هذا السيرفر ممتلئ حالياً، اختر سيرفراً آخر",
             "هذا السيرفر متاح للاشتراك المدفوع فقط",
             "هذا السيرفر لا يدعم WireGuard، اختر سيرفراً آخر",
             "خدمة WireGuard متوقفة على هذا السيرفر حالياً، حاول لاحقاً",
             "وصلت للحد الأقصى من الأجهزة المرتبطة بحسابك، تواصل مع الدعم",
             "مفتاح الاتصال غير موجود، حاول مرة أخرى",
             "يجري إلغاء مفتاح قديم لهذا السيرفر، حاول بعد قليل",
             "تعذّر تجهيز الاتصال بهذا السيرفر، حاول لاحقاً",
             "تعذّر تجديد مفتاح الاتصال، حاول لاحقاً",
             "تعذّر إلغاء مفتاح الاتصال، حاول لاحقاً",
             "انتهت مهلة الاتصال، حاول مرة أخرى",
             "تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت",
             "حدث خطأ غير متوقع، حاول مرة أخرى",
         }},
        {"FailureView", {"إعادة المحاولة"}},
        {"ForceUpdateScreen",
         {
             "تحديث مطلوب",
             "هذه النسخة من التطبيق لم تعد مدعومة. يرجى التحديث إلى أحدث إصدار للمتابعة.",
             "تحديث",
         }},
        {"HomePresenter",
         {
             "اختر سيرفراً أولاً",
             "جاري القطع...",
             "جاري الاتصال...",
             "جاري التحقق...",
             "جاري تجهيز الإعدادات...",
             "جاري...",
             "جاري التهيئة...",
             "غير متصل",
             "لا توجد سيرفرات متاحة",
             "تواصل مع الدعم",
             "تعذّر تحميل السيرفرات",
             "جاري تحميل السيرفرات...",
         }},
        {"HomeScreen",
         {
             "حسابي",
             "حول التطبيق",
             "اتصال آمن ومشفّر",
         }},
        {"LegalPage",
         {
             "شروط الاستخدام",
             "سياسة الخصوصية",
         }},
        {"LegalScreen", {"سيتم التحديث قريباً"}},
        {"LinkActions",
         {
             "تعذّر فتح الرابط",
             "تعذّر فتح تطبيق تيليجرام، تأكد من تثبيته",
             "دعم Zelmora VPN",
         }},
        {"LoginScreen",
         {
             "مرحباً بك",
             "سجّل دخولك للاستمتاع باتصال آمن وسريع",
             "تسجيل الدخول",
             "اسم المستخدم",
             "كلمة المرور",
             "نسيت كلمة المرور؟",
             "تسجيل دخول",
             "ليس لديك حساب؟",
             "إنشاء حساب",
         }},
        {"MaintenanceScreen",
         {
             "التطبيق تحت الصيانة",
             "إعادة المحاولة",
         }},
        {"ProfilePresenter",
         {
             "اسم المستخدم",
             "نوع الاشتراك",
             "مدفوع",
             "مجاني",
             "ينتهي الاشتراك في",
             "صلاحية الحساب حتى",
             "؟",
             "اشتراك مدفوع",
             "حساب مجاني",
         }},
        {"ProfileScreen", {"حسابي"}},
        {"RegisterCubit", {"حدث خطأ في الخادم، يرجى المحاولة لاحقاً"}},
        {"RegisterErrorMessages",
         {
             "اسم المستخدم مسجل مسبقاً",
             "اسم المستخدم مطلوب",
             "يجب أن يكون اسم المستخدم بين 3 و 20 حرفاً",
             "يجب أن يبدأ اسم المستخدم بحرف إنجليزي",
             "يجب أن يحتوي اسم المستخدم على أحرف إنجليزية وأرقام وشرطة سفلية (_) فقط",
             "كلمة المرور مطلوبة",
             "يجب أن تتكون كلمة المرور من 8 أحرف على الأقل",
             "يجب أن تحتوي كلمة المرور على رقم واحد على الأقل",
             "يجب أن تحتوي كلمة المرور على حرف كبير واحد على الأقل",
             "يجب أن يكون الاسم الأول بين 3 و 50 حرفاً",
             "يمكن أن يحتوي الاسم الأول على أحرف ومسافات والرموز التالية: - ' . فقط",
             "يجب أن يكون اسم العائلة بين 3 و 50 حرفاً",
             "يمكن أن يحتوي اسم العائلة على أحرف ومسافات والرموز التالية: - ' . فقط",
             "يجب أن يكون الاسم حرفين على الأقل",
             "يجب أن يكون الاسم ثلاثة أحرف على الأقل",
             "يجب ألا يتجاوز الاسم 50 حرفاً",
             "يمكن أن يحتوي الاسم على أحرف ومسافات وشرطات فقط",
             "صيغة رقم الهاتف غير صحيحة",
             "رقم الهاتف مسجل مسبقاً",
             "رمز التسجيل غير موجود أو منتهي الصلاحية",
             "خطأ في رمز التسجيل",
             "رمز التسجيل غير صالح",
             "حدث خطأ في الخادم، يرجى المحاولة لاحقاً",
             "فشل التسجيل، يرجى المحاولة مرة أخرى",
             "حساب تيليغرام هذا مرتبط بمستخدم آخر",
             "البيانات المدخلة غير صحيحة، يرجى التحقق منها",
             "هذا الحقل مطلوب",
         }},
        {"RegisterIntroScreen",
         {
             "إنشاء حساب جديد",
             "لإنشاء حساب نستخدم حساب تيليجرام الخاص بك لتوثيق هويتك",
             "اضغط على الزر أدناه لفتح بوت التسجيل في تيليجرام ثم اضغط Start",
             "سيرسل لك البوت رابطاً يعيدك إلى التطبيق لإكمال بياناتك",
             "المتابعة عبر تيليجرام",
             "لديك حساب بالفعل؟",
             "تسجيل الدخول",
         }},
        {"RegisterScreen",
         {
             "أكمل بيانات حسابك",
             "تم توثيق حساب تيليجرام، بقي اختيار اسم مستخدم وكلمة مرور",
             "إنشاء حساب",
             "الكنية",
             "الاسم",
             "اسم المستخدم",
             "رقم الموبايل",
             "كلمة المرور",
             "تأكيد كلمة المرور",
             "تعذّر إنشاء الحساب",
             "موافق",
             "تم إنشاء الحساب",
             "تم إنشاء حسابك بنجاح. سجّل دخولك الآن للبدء.",
         }},
        {"RootGateModel",
         {
             "نُجري بعض أعمال الصيانة حالياً، يرجى المحاولة بعد قليل.",
             "تحديث جديد متاح",
         }},
        {"ServerListPresenter",
         {
             "هذا السيرفر متاح للاشتراك المدفوع فقط",
             "لا توجد سيرفرات متاحة حالياً",
             "مجاني",
             "مدفوع",
         }},
        {"ServersScreen",
         {
             "اختر السيرفر",
             "السيرفرات المدفوعة تحتاج اشتراكاً مدفوعاً لفتحها",
         }},
        {"SignOutAction",
         {
             "جارٍ تسجيل الخروج…",
             "تسجيل الخروج",
             "هل تريد تسجيل الخروج من حسابك؟",
             "خروج",
             "إلغاء",
         }},
        {"UpdatePromptDialog",
         {
             "لاحقاً",
             "تحديث",
         }},
        {"Validators",
         {
             "أدخل اسم المستخدم",
             "أدخل كلمة المرور",
             "اسم المستخدم مطلوب",
             "يجب أن يكون اسم المستخدم بين 3 و 20 حرفاً",
             "يجب أن يبدأ اسم المستخدم بحرف إنجليزي",
             "يمكن أن يحتوي اسم المستخدم على أحرف إنجليزية، أرقام وشرطة سفلية (_) فقط",
             "كلمة المرور مطلوبة",
             "يجب أن تتكون كلمة المرور من 8 أحرف على الأقل",
             "يجب أن تحتوي كلمة المرور على رقم واحد على الأقل",
             "يجب أن تحتوي كلمة المرور على حرف كبير واحد على الأقل",
             "يرجى تأكيد كلمة المرور",
             "كلمتا المرور غير متطابقتين",
             "رقم الهاتف مطلوب",
             "صيغة رقم الهاتف غير صحيحة",
             "رقم الهاتف قصير جداً",
         }},
        {"VisibilityToggle",
         {
             "إظهار كلمة المرور",
             "إخفاء كلمة المرور",
         }},
        {"VpnBloc",
         {
             "حدث خطأ في الاتصال",
             "تعذّر قطع الاتصال، حاول مرة أخرى",
             "السيرفر لا يستجيب. قد يكون برنامج على جهازك أو شبكتك يحجب اتصال الـ VPN (مثل zapret "
             "أو GoodbyeDPI أو برنامج حماية أو VPN آخر)، أوقفه وحاول مجدداً أو جرّب سيرفراً آخر",
         }},
        {"WelcomeScreen",
         {
             "اتصال آمن وسريع، سجّل دخولك أو أنشئ حساباً جديداً",
             "تسجيل الدخول",
             "إنشاء حساب جديد",
         }},
    };
    return table;
}

// A text with a part from elsewhere in the middle: the template, the part, and the whole as the
// user reads it.
struct ComposedText {
    // Context and template form the lookup key; the part plays no role in finding the translation.
    const char* context;
    // Holds the %1 placeholder exactly as the code has it, because lupdate collects the template
    // and not the finished sentence.
    const char* sourceTemplate;
    QString part;
    // Written out by hand rather than built with arg(), so a placeholder that moved within the
    // sentence shows up as a difference.
    QString expected;
};
// One row per template and sample part, read by composedTextsStayExact_data.
const QList<ComposedText>& composedTexts() {
    // One operand of each + is a QStringLiteral because two plain char literals cannot be added;
    // the QString makes the rest of the chain join as UTF-8 text.
    static const QList<ComposedText> table{
        {"AboutPresenter", "الإصدار %1", "1.4.0 (52)", QStringLiteral("الإصدار ") + "1.4.0 (52)"},
        {"AboutPresenter", "الإصدار %1 متاح، اضغط للتحديث", "1.5.0",
         "الإصدار " + QStringLiteral("1.5.0") + " متاح، اضغط للتحديث"},
        {"AppGateCubit", "الإصدار %1 متاح الآن. حدّث التطبيق للحصول على آخر التحسينات.", "1.5.0",
         "الإصدار " + QStringLiteral("1.5.0") +
             " متاح الآن. حدّث التطبيق للحصول على آخر التحسينات."},
        {"LegalPage", "نعمل على إعداد %1 وستكون متاحة في تحديث قادم.", "شروط الاستخدام",
         "نعمل على إعداد " + QStringLiteral("شروط الاستخدام") + " وستكون متاحة في تحديث قادم."},
        {"Validators", "حقل %1 مطلوب", "الاسم", "حقل " + QStringLiteral("الاسم") + " مطلوب"},
        {"Validators", "يجب أن يحتوي %1 على ثلاثة أحرف على الأقل", "الكنية",
         "يجب أن يحتوي " + QStringLiteral("الكنية") + " على ثلاثة أحرف على الأقل"},
        {"Validators", "لا يمكن أن يتجاوز %1 خمسين حرفاً", "الاسم",
         "لا يمكن أن يتجاوز " + QStringLiteral("الاسم") + " خمسين حرفاً"},
        {"Validators",
         "يجب أن يبدأ وينتهي %1 بحرف، ويمكن أن يحتوي على أحرف، فراغات، شرطات، فواصل عليا أو نقاط "
         "فقط",
         "الكنية",
         "يجب أن يبدأ وينتهي " + QStringLiteral("الكنية") +
             " بحرف، ويمكن أن يحتوي على أحرف، فراغات، شرطات، فواصل عليا أو نقاط فقط"},
        {"VpnBloc", "فشل الاتصال: %1", "timeout", "فشل الاتصال: " + QStringLiteral("timeout")},
        {"VpnBloc", "فشل تهيئة الـ VPN: %1", "no service",
         "فشل تهيئة الـ VPN: " + QStringLiteral("no service")},
    };
    return table;
}

// The back button's label as the views show it.
QString backButtonLabel() {
    // A new engine on each call means the label is evaluated under the translators installed at
    // that moment, with no retranslation step. Declaration order matters as well: the button is
    // destroyed first, then the component, then the engine they depend on.
    QQmlEngine engine;
    prepareViews(engine);
    QQmlComponent component(&engine);
    component.setData("import Zelmora\nAppBackButton {}", QUrl());
    // create() hands ownership to the caller and returns null when the QML does not compile or its
    // import fails.
    const std::unique_ptr<QObject> button(component.create());
    // On failure the QML error stands in for the label. It cannot equal the expected text, so the
    // test fails, and the Esperanto pass prints the error as the text it got.
    return button ? button->property("text").toString() : component.errorString();
}

// One text of each kind of translation call, with what it reads in the Arabic source and in
// the test's Esperanto.
struct ProducedText {
    // Names the row in the failure message, as these rows are looped over inside one test and have
    // no QTest data tag.
    const char* what;
    // A callable instead of a finished string: the table is static, so a stored string would keep
    // the language of its first reading, while the call reads the text anew on each comparison.
    std::function<QString()> text;
    QString arabic;
    // Expected once the translator from :/test-i18n is installed. It has to match that
    // translation's wording, which need not follow the Arabic word for word.
    QString esperanto;
};
const QList<ProducedText>& producedTexts() {
    // The value_or("") calls turn a code or message without a match into an empty text, which
    // differs from both expected texts and so fails the row by name.
    static const QList<ProducedText> table{
        {"error-code row", [] { return ErrorMessages::forCode("LOGIN_INVALID").value_or(""); },
         "اسم المستخدم أو كلمة المرور غير صحيحة", "Malĝusta uzantnomo aŭ pasvorto"},
        {"row shared by several codes",
         [] { return ErrorMessages::forCode("AUTH_EXPIRED").value_or(""); },
         "انتهت الجلسة، سجّل الدخول مجدداً", "La seanco finiĝis, ensalutu denove"},
        {"fixed error text", [] { return ErrorMessages::sessionEnded(); },
         "انتهت الجلسة، سجّل الدخول مجدداً", "La seanco finiĝis, ensalutu denove"},
        {"registration refusal, whole message",
         [] { return RegisterErrorMessages::tryTranslate("field required").value_or(""); },
         "هذا الحقل مطلوب", "Ĉi tiu kampo estas deviga"},
        {"registration refusal row",
         [] { return RegisterErrorMessages::tryTranslate("Username is required").value_or(""); },
         "اسم المستخدم مطلوب", "Uzantnomo estas deviga"},
        {"tunnel failure, unknown code",
         [] { return TunnelErrorMessages::forCode("from-a-newer-service"); },
         "حدث خطأ في خدمة النفق، حاول مجدداً، وإن تكرر فأعد تشغيل الجهاز",
         "La tunela servo eraris, reprovu"},
        {"form rule with the field's name",
         [] { return AccountFormPresenter::ruleMessage(AccountFormPresenter::FirstName, "", ""); },
         "حقل الاسم مطلوب", "La kampo Nomo estas deviga"},
        {"desktop text", [] { return DesktopTexts::disconnect(); }, "قطع الاتصال", "Malkonekti"},
        {"connection stage",
         [] {
             // The state is built by hand with an empty server, so the label for the connecting
             // stage can be read without opening a connection.
             return HomePresenter::statusOf(
                        VpnConnecting{.server = {}, .stage = VpnStage::connecting})
                 .label;
         },
         "جاري الاتصال...", "Konektante..."},
        {"presenter text", [] { return LegalPage::titleOf(LegalPage::TermsOfUse); },
         "شروط الاستخدام", "Uzkondiĉoj"},
        {"view text", backButtonLabel, "رجوع", "Reen"},
    };
    return table;
}

// What lupdate collected into `tsFile`: each context's texts, and the texts found in each file
// (by canonical path).
struct Collected {
    // Serves the table tests, which ask whether a text exists in a given context.
    QHash<QString, QSet<QString>> byContext;
    // Serves the literal scan, which asks whether a text was found in one particular file.
    // Canonical paths are the key so that lupdate's spelling of a path and the directory
    // iterator's spelling meet.
    QHash<QString, QSet<QString>> byFile;
};
// Streams through the XML once, remembering the latest context, source and locations, and stores
// them when a message element closes. An unreadable file gives an empty result without an error,
// which initTestCase catches by checking that byContext is not empty.
Collected collectedTexts(const QString& tsFile) {
    Collected collected;
    QFile file(tsFile);
    if (!file.open(QIODevice::ReadOnly))
        return collected;
    // lupdate writes file names relative to the folder of the .ts file, so they are resolved
    // against it; a name that is already absolute passes through unchanged.
    const QDir base = QFileInfo(tsFile).dir();
    QXmlStreamReader xml(&file);
    // Set by the name element that opens a context and kept for the messages that follow, whereas
    // the source and the file list belong to a single message.
    QString context;
    QString source;
    QStringList files;
    while (!xml.atEnd()) {
        const QXmlStreamReader::TokenType token = xml.readNext();
        // Storing waits for the closing tag because only then have both the source and the
        // locations of the message been read.
        if (token == QXmlStreamReader::EndElement && xml.name() == u"message") {
            collected.byContext[context].insert(source);
            // One message can carry several locations when the same text occurs more than once in
            // a context, so the text is credited to each of those files.
            for (const QString& path : std::as_const(files))
                collected.byFile[path].insert(source);
            // Without this the next message would also be credited to the files of this one, and
            // the literal scan would accept texts that lupdate never found there.
            files.clear();
        }
        if (token != QXmlStreamReader::StartElement)
            continue;
        // readElementText() reads past the closing tag of the element, so the loop never meets the
        // end of a name or source element.
        if (xml.name() == u"name")
            context = xml.readElementText();
        else if (xml.name() == u"source")
            source = xml.readElementText();
        else if (xml.name() == u"location")
            files << QFileInfo(base.absoluteFilePath(xml.attributes().value("filename").toString()))
                         .canonicalFilePath();
    }
    return collected;
}

QString decodedLiteral(QStringView body) {
    QString text;
    for (qsizetype i = 0; i < body.size(); ++i) {
        // A backslash at the very end has nothing to escape and is kept as it is.
        if (body[i] != u'\\' || i + 1 == body.size()) {
            text += body[i];
            continue;
        }
        const QChar escaped = body[++i];
        if (escaped == u'n') {
            text += u'\n';
        } else if (escaped == u't') {
            text += u'\t';
        } else if (escaped == u'u' && i + 4 < body.size()) {
            text += QChar(body.mid(i + 1, 4).toUShort(nullptr, 16));
            // Leaves i on the last digit; the loop's own increment then steps past it.
            i += 4;
        } else {
            text += escaped;
        }
    }
    return text;
}

// The line counts from 1 and is that of the opening quote, or of the first piece when several were
// joined. The marker check and the failure message both rely on it.
struct Literal {
    int line;
    QString text;
};

// The string literals of a C++ or QML source with their first line, comments skipped; in C++
// adjacent literals are joined as the compiler (and lupdate) joins them. `exempt` gets the
// lines of comments that carry notShownMarker.
QList<Literal> literalsOf(const QString& code, bool cpp, QSet<int>& exempt) {
    // A literal before joining. Begin is the position of the opening quote and end is one past the
    // closing quote, so the source between two neighbours can be cut out and examined. An encoding
    // prefix such as u8 stays outside, in the gap before the quote.
    struct Found {
        qsizetype begin;
        qsizetype end;
        int line;
        QString text;
    };
    QList<Found> found;
    int line = 1;
    // The scanner jumps over comments and literals in one step, so the newlines inside them have
    // to be added here or later line numbers would fall behind.
    const auto countLines = [&](qsizetype from, qsizetype to) {
        line += int(QStringView(code).mid(from, to - from).count(u'\n'));
    };
    qsizetype i = 0;
    while (i < code.size()) {
        const QChar c = code[i];
        const QStringView rest = QStringView(code).mid(i);
        // Comments are tested before quotes, so an apostrophe in a comment opens no literal. The
        // reverse holds too: a literal is consumed whole, so the // of an address inside a string
        // is never taken for a comment.
        if (rest.startsWith(u"//")) {
            qsizetype end = code.indexOf(u'\n', i);
            end = end < 0 ? code.size() : end;
            if (QStringView(code).mid(i, end - i).contains(notShownMarker))
                exempt.insert(line);
            // Stops on the newline rather than after it, so the next round counts it.
            i = end;
            continue;
        }
        if (rest.startsWith(u"/*")) {
            qsizetype end = code.indexOf(u"*/", i + 2);
            end = end < 0 ? code.size() : end + 2;
            if (QStringView(code).mid(i, end - i).contains(notShownMarker))
                exempt.insert(line);
            countLines(i, end);
            i = end;
            continue;
        }
        if (c == u'\n')
            ++line;
        // Character literals are scanned like strings, since otherwise the quote inside '"' would
        // open a string and shift everything after it. Backticks delimit text only in QML and
        // JavaScript.
        const bool quote = c == u'"' || c == u'\'' || (!cpp && c == u'`');
        // 1'000'000: a digit separator, not a character literal.
        if (!quote || (cpp && c == u'\'' && i > 0 && code[i - 1].isDigit())) {
            ++i;
            continue;
        }
        // Taken before countLines moves on, so a literal that spans lines is reported where it
        // starts.
        const int startLine = line;
        qsizetype end;
        QString text;
        // A raw string ends only at its own delimiter and has no escapes, so its text is taken
        // undecoded. For R"x(a"b)x" the closing mark is )x" and the text is a"b, with the inner
        // quote kept.
        if (cpp && c == u'"' && i > 0 && code[i - 1] == u'R') {
            const qsizetype open = code.indexOf(u'(', i);
            const QString closing = u')' + code.mid(i + 1, open - i - 1) + u'"';
            const qsizetype close = code.indexOf(closing, open);
            end = close < 0 ? code.size() : close + closing.size();
            text = code.mid(open + 1, close - open - 1);
        } else {
            end = i + 1;
            while (end < code.size() && code[end] != c) {
                if (code[end] == u'\\')
                    ++end;
                ++end;
            }
            text = decodedLiteral(QStringView(code).mid(i + 1, end - i - 1));
            ++end;
        }
        // An unterminated literal can leave end beyond the source, so the count is limited to its
        // size.
        countLines(i, std::min(end, code.size()));
        found.append({i, end, startLine, text});
        i = end;
    }

    // What may lie between two C++ literals that form one text: comments, white space, and an
    // encoding prefix directly before the next quote. The line comment part uses [^\n] because the
    // dot matches newlines here, as block comments need, and .* would swallow the rest of the gap.
    static const QRegularExpression gapNoise(
        QStringLiteral(R"(//[^\n]*|/\*.*?\*/|\s+|\b(u8|u|U|L)$)"),
        QRegularExpression::DotMatchesEverythingOption);
    QList<Literal> literals;
    for (qsizetype k = 0; k < found.size(); ++k) {
        // Takes the line of the first piece; pieces joined below add only their text, so the
        // marker belongs beside the start of a split literal.
        Literal literal{found[k].line, found[k].text};
        // Joins while nothing but noise separates the neighbours. In "a" // x, newline, u8"b" the
        // gap strips down to nothing and the result is ab; in "a", "b" the comma remains and they
        // stay two literals. QML and JavaScript have no such joining.
        while (
            cpp && k + 1 < found.size() &&
            code.mid(found[k].end, found[k + 1].begin - found[k].end).remove(gapNoise).isEmpty()) {
            ++k;
            literal.text += found[k].text;
        }
        literals.append(literal);
    }
    return literals;
}

// One character from the Arabic block is enough. The block includes Arabic punctuation, so the
// lone question mark U+061F listed for ProfilePresenter counts too.
bool hasArabic(const QString& text) {
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x0600 && c.unicode() <= 0x06FF; });
}

} // namespace

// QtTest runs initTestCase once before the tests and cleanup after each test function and each
// data row. So the collected texts are shared by the whole run, while installed translators last
// for a single row.
class TestTranslations : public QObject {
    Q_OBJECT
private slots:
    // A failed check here keeps QtTest from running any of the tests, which would otherwise all
    // report missing texts for one common cause.
    void initTestCase() {
        QVERIFY(_folder.isValid());
        QProcess lupdate;
        // Absolute locations are needed because with relative ones lupdate leaves out the file
        // name when it repeats, and collectedTexts reads it from each location. The source tree is
        // passed twice, as include path and as the folder to scan.
        lupdate.start(QStringLiteral(ZELMORA_LUPDATE),
                      {"-silent", "-locations", "absolute", "-source-language", "ar", "-I",
                       ZELMORA_SOURCE_TREE, ZELMORA_SOURCE_TREE, "-ts", tsFile()});
        // Waits up to two minutes. The result is also false when lupdate could not be started, and
        // errorString() then tells why.
        QVERIFY2(lupdate.waitForFinished(120000), qPrintable(lupdate.errorString()));
        QCOMPARE(lupdate.exitCode(), 0);
        _collected = collectedTexts(tsFile());
        // Catches an output file that is unreadable or has no messages, as collectedTexts reports
        // neither.
        QVERIFY(!_collected.byContext.isEmpty());
    }
    // Runs even when a check has left the test early. A translator that stayed installed would
    // change the texts the next test reads, such as the Arabic expected for German.
    void cleanup() {
        for (QTranslator* translator : std::as_const(_installed)) {
            QCoreApplication::removeTranslator(translator);
            delete translator;
        }
        // The pointers are dangling after the loop; left in the list they would be deleted again
        // after the next row.
        _installed.clear();
    }

    // With the shipped translations loaded, every quoted text is still what the user reads,
    // and it is in the code where lupdate finds it, in its context.
    void quotedTextsStayExact_data() {
        // Column names must match the QFETCH names, and their order must match the order in which
        // values are streamed into a row.
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("text");
        for (const auto& [context, texts] : quotedTexts()) {
            // Rows are tagged by context and position, for example "AboutScreen 0", which points
            // at an entry of the table without printing a long text. The cast makes the index fit
            // %lld on each platform.
            for (qsizetype i = 0; i < texts.size(); ++i)
                QTest::addRow("%s %lld", context, qlonglong(i)) << context << texts[i];
        }
    }
    void quotedTextsStayExact() {
        QFETCH(QString, context);
        QFETCH(QString, text);
        QVERIFY(installShipped());
        // translate() returns the source text itself when it finds no entry, so the comparison
        // below would pass even for a text that has left the code. This check closes that gap.
        QVERIFY2(_collected.byContext.value(context).contains(text),
                 qPrintable("not collected in " + context + ": " + text));
        // Fails when the shipped Arabic translation holds a wording that differs from its source.
        QCOMPARE(QCoreApplication::translate(qPrintable(context), text.toUtf8().constData()), text);
    }

    // The part serves as the second half of the row's tag, as the templates themselves are long.
    void composedTextsStayExact_data() {
        QTest::addColumn<QString>("context");
        QTest::addColumn<QString>("sourceTemplate");
        QTest::addColumn<QString>("part");
        QTest::addColumn<QString>("expected");
        for (const auto& [context, sourceTemplate, part, expected] : composedTexts())
            QTest::addRow("%s %s", context, qPrintable(part))
                << context << QString::fromUtf8(sourceTemplate) << part << expected;
    }
    void composedTextsStayExact() {
        QFETCH(QString, context);
        QFETCH(QString, sourceTemplate);
        QFETCH(QString, part);
        QFETCH(QString, expected);
        QVERIFY(installShipped());
        QVERIFY2(_collected.byContext.value(context).contains(sourceTemplate),
                 qPrintable("not collected in " + context + ": " + sourceTemplate));
        // The part goes in after the lookup, as the key is the template with its %1. For VpnBloc
        // and "timeout", the template ending in %1 is translated first and then completed.
        QCOMPARE(
            QCoreApplication::translate(qPrintable(context), sourceTemplate.toUtf8().constData())
                .arg(part),
            expected);
    }

    // A system language without a translation keeps the Arabic texts.
    void languageWithoutTranslationKeepsArabic() {
        // Expects null, so nothing is installed and nothing has to be recorded for cleanup.
        QVERIFY(!installAppTranslations(*QCoreApplication::instance(), QLocale(QLocale::German)));
        for (const ProducedText& produced : producedTexts())
            QVERIFY2(produced.text() == produced.arabic, produced.what);
    }

    // Each kind of text follows the translation installed after it was first read: a table row,
    // a %1 template, a namespace's text, a static map of a presenter and a view's qsTr.
    void everyKindOfTextFollowsTheTranslation() {
        // This pass has to come before the installation: it makes the static tables and maps fill
        // while Arabic is in effect. A text fixed at that first reading would then still be Arabic
        // in the second pass and fail there.
        for (const ProducedText& produced : producedTexts())
            QVERIFY2(produced.text() == produced.arabic, produced.what);
        QTranslator* esperanto = installAppTranslations(*QCoreApplication::instance(),
                                                        QLocale(QLocale::Esperanto), ":/test-i18n");
        QVERIFY(esperanto);
        // Recorded before the comparisons, because a failing QVERIFY2 returns at once and cleanup
        // must still find the translator.
        _installed.append(esperanto);
        for (const ProducedText& produced : producedTexts())
            QVERIFY2(produced.text() == produced.esperanto,
                     qPrintable(QString::fromUtf8(produced.what) + ": " + produced.text()));
    }

    // No Arabic literal in src/ escapes lupdate: each one is a text it collects from that very
    // file, or a comment beside it says why users never read it.
    void everyArabicLiteralIsCollected() {
        // Misses are gathered and reported together at the end, so one run lists every literal
        // that needs attention.
        QStringList missed;
        QDirIterator files(ZELMORA_SOURCE_TREE, {"*.cpp", "*.h", "*.qml", "*.js"}, QDir::Files,
                           QDirIterator::Subdirectories);
        // Guards against a scan that passes because it found nothing, for instance with a wrong
        // folder or a broken scanner.
        int arabic = 0;
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            QVERIFY(file.open(QIODevice::ReadOnly));
            // Looks only at the texts of this file, so the same text collected elsewhere does not
            // excuse an untranslated copy here. A file lupdate never mentioned yields an empty
            // set.
            const QSet<QString> collected =
                _collected.byFile.value(QFileInfo(path).canonicalFilePath());
            // Line numbers mean something only within one file, so each file starts with a fresh
            // set. literalsOf fills it completely before the loop body first runs.
            QSet<int> exempt;
            // Headers and .cpp files get the C++ rules for raw strings, digit separators and
            // joining; the other two extensions get backticks instead.
            const bool cpp = !path.endsWith(".qml") && !path.endsWith(".js");
            for (const Literal& literal :
                 literalsOf(QString::fromUtf8(file.readAll()), cpp, exempt)) {
                if (!hasArabic(literal.text))
                    continue;
                ++arabic;
                if (!collected.contains(literal.text) && !exempt.contains(literal.line) &&
                    !exempt.contains(literal.line - 1))
                    missed << QStringLiteral("%1:%2: %3")
                                  .arg(path)
                                  .arg(literal.line)
                                  .arg(literal.text);
            }
        }
        QVERIFY2(arabic > 0, "no Arabic literal found: the scan reads nothing");
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u'\n')));
    }

private:
    // The folder is new for each run, so lupdate creates the file from scratch and no entries of
    // an earlier run are merged in.
    QString tsFile() const { return _folder.filePath("collected.ts"); }
    // The translation the client ships for Arabic, the language of its source texts.
    bool installShipped() {
        // Called anew for each data row, since cleanup has removed the previous row's translator.
        QTranslator* arabic =
            installAppTranslations(*QCoreApplication::instance(), QLocale(QLocale::Arabic));
        if (arabic)
            _installed.append(arabic);
        return arabic != nullptr;
    }

    // Deletes itself and its contents when the test object is destroyed; the tests need only the
    // parsed sets after initTestCase.
    QTemporaryDir _folder;
    Collected _collected;
    // Owns the translators installed by the running test until cleanup removes and deletes them.
    QList<QTranslator*> _installed;
};

// Creates the application object that the translators and the QML engine need, then runs the
// tests. The class is declared in a .cpp file, so its moc output has to be included below, after
// the full definition.
QTEST_MAIN(TestTranslations)
#include "test_translations.moc"
