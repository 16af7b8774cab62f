/*
 * Translates the backend's English registration messages by searching them for known fragments.
 * tryTranslate() normalises the message, checks the one text that must match as a whole, then
 * walks the table from the top and returns the first hit. The order of the rows is therefore part
 * of the behaviour.
 */
#include "utils/errors/register_error_messages.h"

#include "utils/text/unicode_text.h"

const QList<QPair<QString, QString>>& RegisterErrorMessages::table() {
    // Write fragments in lower case: the message is lower-cased before the search, so a capital
    // letter here could never match. Put the specific fragment above the general one. "failed to
    // register user: invalid response" has to precede "failed to register user", or that message
    // would get the try-again text instead of the server-error one. Likewise the rows that name
    // the first or last name stand above those that say only "name".
    static const QList<QPair<QString, QString>> rows{
        {QStringLiteral("username is already registered"),
         QStringLiteral("اسم المستخدم مسجل مسبقاً")},
        {QStringLiteral("username is required"), QStringLiteral("اسم المستخدم مطلوب")},
        {QStringLiteral("username must be between 3 and 20 characters"),
         QStringLiteral("يجب أن يكون اسم المستخدم بين 3 و 20 حرفاً")},
        {QStringLiteral("username must start with a letter"),
         QStringLiteral("يجب أن يبدأ اسم المستخدم بحرف إنجليزي")},
        {QStringLiteral("username can only contain"),
         QStringLiteral("يجب أن يحتوي اسم المستخدم على أحرف إنجليزية وأرقام وشرطة سفلية (_) فقط")},
        {QStringLiteral("password is required"), QStringLiteral("كلمة المرور مطلوبة")},
        {QStringLiteral("password must be at least 8 characters"),
         QStringLiteral("يجب أن تتكون كلمة المرور من 8 أحرف على الأقل")},
        {QStringLiteral("string should have at least 8 characters"),
         QStringLiteral("يجب أن تتكون كلمة المرور من 8 أحرف على الأقل")},
        {QStringLiteral("password must contain at least one number"),
         QStringLiteral("يجب أن تحتوي كلمة المرور على رقم واحد على الأقل")},
        {QStringLiteral("password must contain at least one uppercase"),
         QStringLiteral("يجب أن تحتوي كلمة المرور على حرف كبير واحد على الأقل")},
        {QStringLiteral("first name must be between"),
         QStringLiteral("يجب أن يكون الاسم الأول بين 3 و 50 حرفاً")},
        {QStringLiteral("first name can only contain"),
         QStringLiteral("يمكن أن يحتوي الاسم الأول على أحرف ومسافات والرموز التالية: - ' . فقط")},
        {QStringLiteral("last name must be between"),
         QStringLiteral("يجب أن يكون اسم العائلة بين 3 و 50 حرفاً")},
        {QStringLiteral("last name can only contain"),
         QStringLiteral("يمكن أن يحتوي اسم العائلة على أحرف ومسافات والرموز التالية: - ' . فقط")},
        {QStringLiteral("must be at least 2 characters long"),
         QStringLiteral("يجب أن يكون الاسم حرفين على الأقل")},
        {QStringLiteral("must be at least 3 characters"),
         QStringLiteral("يجب أن يكون الاسم ثلاثة أحرف على الأقل")},
        {QStringLiteral("cannot exceed 50 characters"),
         QStringLiteral("يجب ألا يتجاوز الاسم 50 حرفاً")},
        {QStringLiteral("can only contain letters, spaces, hyphens"),
         QStringLiteral("يمكن أن يحتوي الاسم على أحرف ومسافات وشرطات فقط")},
        {QStringLiteral("invalid phone number format"),
         QStringLiteral("صيغة رقم الهاتف غير صحيحة")},
        {QStringLiteral("phone number is already"), QStringLiteral("رقم الهاتف مسجل مسبقاً")},
        {QStringLiteral("registration key not found or expired"),
         QStringLiteral("رمز التسجيل غير موجود أو منتهي الصلاحية")},
        {QStringLiteral("registration key error"), QStringLiteral("خطأ في رمز التسجيل")},
        {QStringLiteral("registration invalid"), QStringLiteral("رمز التسجيل غير صالح")},
        {QStringLiteral("registration failed due to a server error"),
         QStringLiteral("حدث خطأ في الخادم، يرجى المحاولة لاحقاً")},
        {QStringLiteral("registration service configuration error"),
         QStringLiteral("حدث خطأ في الخادم، يرجى المحاولة لاحقاً")},
        {QStringLiteral("failed to register user: invalid response"),
         QStringLiteral("حدث خطأ في الخادم، يرجى المحاولة لاحقاً")},
        {QStringLiteral("failed to register user"),
         QStringLiteral("فشل التسجيل، يرجى المحاولة مرة أخرى")},
        {QStringLiteral("telegram-id is already used"),
         QStringLiteral("حساب تيليغرام هذا مرتبط بمستخدم آخر")},
        {QStringLiteral("telegram id is already used"),
         QStringLiteral("حساب تيليغرام هذا مرتبط بمستخدم آخر")},
        {QStringLiteral("invalid user data"),
         QStringLiteral("البيانات المدخلة غير صحيحة، يرجى التحقق منها")},
    };
    return rows;
}

// Traced example: "Username is required." becomes "username is required.", which is not "field
// required", and the second row's fragment occurs in it. The final full stop does no harm because
// a fragment may match anywhere.
std::optional<QString> RegisterErrorMessages::tryTranslate(const QString& message) {
    const QString text = UnicodeText::trimmed(message.toLower());
    if (text.isEmpty())
        return std::nullopt;
    // Compared as a whole, so "email field required" does not stop here; it goes on to the table,
    // where no fragment matches, and yields nothing.
    if (text == QStringLiteral("field required"))
        return QStringLiteral("هذا الحقل مطلوب");
    // The search stops at the first hit, even when a later row would match a longer part of the
    // message.
    for (const auto& [fragment, arabic] : table()) {
        if (text.contains(fragment))
            return arabic;
    }
    // An unknown message gives no text rather than a general one, which leaves the fallback to the
    // caller.
    return std::nullopt;
}
