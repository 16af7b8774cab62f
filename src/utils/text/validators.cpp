/*
 * Checks form input field by field and answers with the first rule that fails, or nothing when the
 * text is acceptable. The order of the tests inside a rule therefore decides which message is
 * shown. Names, user names and phone numbers are judged without their surrounding white space,
 * passwords exactly as typed. The patterns are function-local statics, and matching goes through
 * one helper that first repairs invalid UTF-16.
 */
#include "utils/text/validators.h"

#include "utils/text/unicode_text.h"

namespace {

// White space as the ECMAScript \s class knows it: Unicode space separators, tab, the line
// terminators, VT, FF and U+FEFF. Spelled out because PCRE's \s (even with Unicode properties)
// differs from it at U+0085 and U+FEFF.
QString whiteSpace() {
    // Meant to stand inside a bracket expression: it has no brackets of its own, and the range
    // from 2000 to 200A is a range only there. The doubled backslashes leave the escapes for PCRE
    // to read.
    return QStringLiteral(
        "\\t\\n\\x{0B}\\f\\r\\x{20}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}\\x{2028}\\x{2029}\\x{202F}"
        "\\x{205F}\\x{3000}\\x{FEFF}");
}

bool matches(const QRegularExpression& pattern, const QString& text) {
    return pattern.match(UnicodeText::withoutLoneSurrogates(text)).hasMatch();
}

// The password's two small patterns are built afresh on every call; they are cheap.
bool containsMatch(const QString& pattern, const QString& text) {
    return matches(QRegularExpression(pattern), text);
}

} // namespace

const QRegularExpression& Validators::_nonDigits() {
    static const QRegularExpression pattern(QStringLiteral("[^0-9]"));
    return pattern;
}

const QRegularExpression& Validators::_phonePattern() {
    // \A and \z tie the pattern to the whole text; "$" would also match before a final line break.
    // The hyphen is escaped so that it does not form a range.
    static const QRegularExpression pattern(QStringLiteral("\\A[0-9+\\-()") + whiteSpace() +
                                            QStringLiteral("]+\\z"));
    return pattern;
}

const QRegularExpression& Validators::_usernamePattern() {
    static const QRegularExpression pattern(QStringLiteral("\\A[a-zA-Z][a-zA-Z0-9_]*\\z"));
    return pattern;
}

const QRegularExpression& Validators::_usernameStart() {
    static const QRegularExpression pattern(QStringLiteral("\\A[a-zA-Z]"));
    return pattern;
}

const QRegularExpression& Validators::_namePattern() {
    // The first and last character need a letter each, so a match has at least two characters. "A.
    // B" passes, while "Al-" fails on its last character.
    static const QRegularExpression pattern(QStringLiteral("\\A\\p{L}[\\p{L}") + whiteSpace() +
                                            QStringLiteral("\\-'.]*\\p{L}\\z"));
    return pattern;
}

std::optional<QString> Validators::username(const QString& value) {
    if (UnicodeText::trimmed(value).isEmpty())
        return tr("أدخل اسم المستخدم");
    return std::nullopt;
}

// Not trimmed, unlike the user name: a password of spaces only is accepted here.
std::optional<QString> Validators::password(const QString& value) {
    if (value.isEmpty())
        return tr("أدخل كلمة المرور");
    return std::nullopt;
}

std::optional<QString> Validators::registerUsername(const QString& value) {
    const QString text = UnicodeText::trimmed(value);
    if (text.isEmpty())
        return tr("اسم المستخدم مطلوب");
    if (text.size() < 3 || text.size() > 20)
        return tr("يجب أن يكون اسم المستخدم بين 3 و 20 حرفاً");
    // Tested apart from the full pattern to give a message of its own: "1abc" stops here, "ab-c"
    // passes and stops at the next test.
    if (!matches(_usernameStart(), text))
        return tr("يجب أن يبدأ اسم المستخدم بحرف إنجليزي");
    if (!matches(_usernamePattern(), text))
        return tr("يمكن أن يحتوي اسم المستخدم على أحرف إنجليزية، أرقام وشرطة سفلية (_) فقط");
    return std::nullopt;
}

std::optional<QString> Validators::registerPassword(const QString& value) {
    if (value.isEmpty())
        return tr("كلمة المرور مطلوبة");
    if (value.size() < 8)
        return tr("يجب أن تتكون كلمة المرور من 8 أحرف على الأقل");
    if (!containsMatch(QStringLiteral("[0-9]"), value))
        return tr("يجب أن تحتوي كلمة المرور على رقم واحد على الأقل");
    if (!containsMatch(QStringLiteral("[A-Z]"), value))
        return tr("يجب أن تحتوي كلمة المرور على حرف كبير واحد على الأقل");
    return std::nullopt;
}

std::optional<QString> Validators::confirmPassword(const QString& value, const QString& password) {
    if (value.isEmpty())
        return tr("يرجى تأكيد كلمة المرور");
    if (value != password)
        return tr("كلمتا المرور غير متطابقتين");
    return std::nullopt;
}

std::optional<QString> Validators::phone(const QString& value) {
    const QString text = UnicodeText::trimmed(value);
    if (text.isEmpty())
        return tr("رقم الهاتف مطلوب");
    if (!matches(_phonePattern(), text))
        return tr("صيغة رقم الهاتف غير صحيحة");
    // Only ASCII digits count towards the minimum: "+1 (23) 45" fits the pattern but leaves
    // "12345", five digits, and is too short.
    QString digits = text;
    digits.remove(_nonDigits());
    if (digits.size() < 6)
        return tr("رقم الهاتف قصير جداً");
    return std::nullopt;
}

std::optional<QString> Validators::name(const QString& value, const QString& label) {
    const QString text = UnicodeText::trimmed(value);
    if (text.isEmpty())
        return tr("حقل %1 مطلوب").arg(label);
    if (text.size() < 3)
        return tr("يجب أن يحتوي %1 على ثلاثة أحرف على الأقل").arg(label);
    if (text.size() > 50)
        return tr("لا يمكن أن يتجاوز %1 خمسين حرفاً").arg(label);
    // The label is put in after tr(), so the translation is looked up by the text that still holds
    // %1.
    if (!matches(_namePattern(), text))
        return tr("يجب أن يبدأ وينتهي %1 بحرف، ويمكن أن يحتوي على أحرف، فراغات، شرطات، فواصل عليا "
                  "أو نقاط فقط")
            .arg(label);
    return std::nullopt;
}
