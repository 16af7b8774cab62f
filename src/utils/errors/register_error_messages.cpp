/*
 * Translates the backend's English registration messages into user texts by searching them for
 * known fragments. A message is lowercased and trimmed, compared with one exact phrase, then
 * tested against the table from top to bottom, and the first fragment it contains decides the
 * text. Row order is therefore part of the logic, and fragments have to be written in lower case.
 * A message that matches nothing yields an empty optional, which leaves the fallback to the
 * caller.
 */
#include "utils/errors/register_error_messages.h"

#include "utils/text/unicode_text.h"

// Pairs of an English fragment and an Arabic source text. Put a specific fragment above any
// shorter one it contains: "failed to register user: invalid response" stands before "failed to
// register user", which would otherwise catch it and give the wrong sentence. Likewise "first name
// can only contain" comes before the general "can only contain letters, spaces, hyphens", which
// names no field.
const QList<QPair<QString, const char*>>& RegisterErrorMessages::table() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The rows hold untranslated sources; storing tr() results here would freeze the
    // language of that first call.
    static const QList<QPair<QString, const char*>> rows{
        {QStringLiteral("username is already registered"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "اسم المستخدم مسجل مسبقاً")},
        {QStringLiteral("username is required"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "اسم المستخدم مطلوب")},
        {QStringLiteral("username must be between 3 and 20 characters"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "يجب أن يكون اسم المستخدم بين 3 و 20 حرفاً")},
        {QStringLiteral("username must start with a letter"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "يجب أن يبدأ اسم المستخدم بحرف إنجليزي")},
        {QStringLiteral("username can only contain"),
         QT_TRANSLATE_NOOP(
             "RegisterErrorMessages",
             "يجب أن يحتوي اسم المستخدم على أحرف إنجليزية وأرقام وشرطة سفلية (_) فقط")},
        {QStringLiteral("password is required"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "كلمة المرور مطلوبة")},
        {QStringLiteral("password must be at least 8 characters"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages",
                           "يجب أن تتكون كلمة المرور من 8 أحرف على الأقل")},
        {QStringLiteral("string should have at least 8 characters"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages",
                           "يجب أن تتكون كلمة المرور من 8 أحرف على الأقل")},
        {QStringLiteral("password must contain at least one number"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages",
                           "يجب أن تحتوي كلمة المرور على رقم واحد على الأقل")},
        {QStringLiteral("password must contain at least one uppercase"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages",
                           "يجب أن تحتوي كلمة المرور على حرف كبير واحد على الأقل")},
        {QStringLiteral("first name must be between"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "يجب أن يكون الاسم الأول بين 3 و 50 حرفاً")},
        {QStringLiteral("first name can only contain"),
         QT_TRANSLATE_NOOP(
             "RegisterErrorMessages",
             "يمكن أن يحتوي الاسم الأول على أحرف ومسافات والرموز التالية: - ' . فقط")},
        {QStringLiteral("last name must be between"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "يجب أن يكون اسم العائلة بين 3 و 50 حرفاً")},
        {QStringLiteral("last name can only contain"),
         QT_TRANSLATE_NOOP(
             "RegisterErrorMessages",
             "يمكن أن يحتوي اسم العائلة على أحرف ومسافات والرموز التالية: - ' . فقط")},
        {QStringLiteral("must be at least 2 characters long"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "يجب أن يكون الاسم حرفين على الأقل")},
        {QStringLiteral("must be at least 3 characters"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "يجب أن يكون الاسم ثلاثة أحرف على الأقل")},
        {QStringLiteral("cannot exceed 50 characters"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "يجب ألا يتجاوز الاسم 50 حرفاً")},
        {QStringLiteral("can only contain letters, spaces, hyphens"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages",
                           "يمكن أن يحتوي الاسم على أحرف ومسافات وشرطات فقط")},
        {QStringLiteral("invalid phone number format"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "صيغة رقم الهاتف غير صحيحة")},
        {QStringLiteral("phone number is already"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "رقم الهاتف مسجل مسبقاً")},
        {QStringLiteral("registration key not found or expired"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "رمز التسجيل غير موجود أو منتهي الصلاحية")},
        {QStringLiteral("registration key error"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "خطأ في رمز التسجيل")},
        {QStringLiteral("registration invalid"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "رمز التسجيل غير صالح")},
        {QStringLiteral("registration failed due to a server error"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "حدث خطأ في الخادم، يرجى المحاولة لاحقاً")},
        {QStringLiteral("registration service configuration error"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "حدث خطأ في الخادم، يرجى المحاولة لاحقاً")},
        {QStringLiteral("failed to register user: invalid response"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "حدث خطأ في الخادم، يرجى المحاولة لاحقاً")},
        {QStringLiteral("failed to register user"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "فشل التسجيل، يرجى المحاولة مرة أخرى")},
        {QStringLiteral("telegram-id is already used"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "حساب تيليغرام هذا مرتبط بمستخدم آخر")},
        {QStringLiteral("telegram id is already used"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages", "حساب تيليغرام هذا مرتبط بمستخدم آخر")},
        {QStringLiteral("invalid user data"),
         QT_TRANSLATE_NOOP("RegisterErrorMessages",
                           "البيانات المدخلة غير صحيحة، يرجى التحقق منها")},
    };
    return rows;
}

// Finds a text for a message whose exact wording may vary around a known core: "Value error,
// Username must start with a letter" still matches its row, because only the fragment has to occur
// somewhere in it.
std::optional<QString> RegisterErrorMessages::tryTranslate(const QString& message) {
    // Lowercasing makes the search independent of the backend's capitals. A fragment with a
    // capital letter in the table could never match after this step.
    const QString text = UnicodeText::trimmed(message.toLower());
    // An empty message contains no fragment, so this only spares the scan; the result would be the
    // same.
    if (text.isEmpty())
        return std::nullopt;
    // Compared as a whole, not as a fragment: the phrase is so general that it could occur inside
    // a longer message about something else. "Field required" matches, "this field required a
    // value" does not and goes on to the table.
    if (text == QStringLiteral("field required"))
        return tr("هذا الحقل مطلوب");
    // The table's order decides, not the order within the message: "password is required, username
    // is required" gives the username text, since that row comes first. One message yields one
    // sentence, even when it reports several problems.
    for (const auto& [fragment, arabic] : table()) {
        if (text.contains(fragment))
            return tr(arabic);
    }
    // No English text is passed through here; the caller sees that the message is unknown and
    // decides what to show.
    return std::nullopt;
}
