/*
 * Checks form fields one rule after another and returns the message of the first rule that fails,
 * or nothing. The sign-in checks username() and password() look only for missing input, while the
 * registration checks also test length and characters. Patterns run through matches(), which
 * replaces lone surrogates before matching.
 */
#include "utils/text/validators.h"

#include "utils/text/unicode_text.h"

namespace {

// White space as the ECMAScript \s class knows it: Unicode space separators, tab, the line
// terminators, VT, FF and U+FEFF. Spelled out because PCRE's \s (even with Unicode properties)
// differs from it at U+0085 and U+FEFF.
QString whiteSpace() {
    // A fragment without brackets of its own: callers place it inside a character class they open
    // and close themselves.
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
    // A function-local static is built once, on the first call, even when several threads arrive
    // together.
    static const QRegularExpression pattern(QStringLiteral("[^0-9]"));
    return pattern;
}

const QRegularExpression& Validators::_phonePattern() {
    // \A and \z tie the pattern to the whole text, so one foreign character anywhere makes it
    // fail.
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
    // A letter of any script is needed at both ends, with spaces, hyphens, apostrophes and dots
    // allowed between: "O'Neil" passes, "Ali." does not.
    static const QRegularExpression pattern(QStringLiteral("\\A\\p{L}[\\p{L}") + whiteSpace() +
                                            QStringLiteral("\\-'.]*\\p{L}\\z"));
    return pattern;
}

std::optional<QString> Validators::username(const QString& value) {
    // The trimmed text is used for the test alone, so a username of blanks counts as missing.
    if (UnicodeText::trimmed(value).isEmpty())
        return QStringLiteral("أدخل اسم المستخدم");
    return std::nullopt;
}

std::optional<QString> Validators::password(const QString& value) {
    if (value.isEmpty())
        return QStringLiteral("أدخل كلمة المرور");
    return std::nullopt;
}

std::optional<QString> Validators::registerUsername(const QString& value) {
    const QString text = UnicodeText::trimmed(value);
    if (text.isEmpty())
        return QStringLiteral("اسم المستخدم مطلوب");
    // Both limits are allowed lengths. They count UTF-16 units of the trimmed text, so surrounding
    // blanks do not help to reach three.
    if (text.size() < 3 || text.size() > 20)
        return QStringLiteral("يجب أن يكون اسم المستخدم بين 3 و 20 حرفاً");
    // The full pattern would refuse "1abc" too; testing the start first gives the more exact
    // message.
    if (!matches(_usernameStart(), text))
        return QStringLiteral("يجب أن يبدأ اسم المستخدم بحرف إنجليزي");
    if (!matches(_usernamePattern(), text))
        return QStringLiteral(
            "يمكن أن يحتوي اسم المستخدم على أحرف إنجليزية، أرقام وشرطة سفلية (_) فقط");
    return std::nullopt;
}

std::optional<QString> Validators::registerPassword(const QString& value) {
    // A password is not trimmed: blanks count as characters here, in the length and in the later
    // comparison.
    if (value.isEmpty())
        return QStringLiteral("كلمة المرور مطلوبة");
    if (value.size() < 8)
        return QStringLiteral("يجب أن تتكون كلمة المرور من 8 أحرف على الأقل");
    // Only the ASCII digits count; a digit of another script does not satisfy this rule.
    if (!containsMatch(QStringLiteral("[0-9]"), value))
        return QStringLiteral("يجب أن تحتوي كلمة المرور على رقم واحد على الأقل");
    if (!containsMatch(QStringLiteral("[A-Z]"), value))
        return QStringLiteral("يجب أن تحتوي كلمة المرور على حرف كبير واحد على الأقل");
    return std::nullopt;
}

std::optional<QString> Validators::confirmPassword(const QString& value, const QString& password) {
    if (value.isEmpty())
        return QStringLiteral("يرجى تأكيد كلمة المرور");
    if (value != password)
        return QStringLiteral("كلمتا المرور غير متطابقتين");
    return std::nullopt;
}

std::optional<QString> Validators::phone(const QString& value) {
    const QString text = UnicodeText::trimmed(value);
    if (text.isEmpty())
        return QStringLiteral("رقم الهاتف مطلوب");
    if (!matches(_phonePattern(), text))
        return QStringLiteral("صيغة رقم الهاتف غير صحيحة");
    // The length rule counts digits alone: "+1 (23) 45" has ten characters but five digits and is
    // too short.
    QString digits = text;
    digits.remove(_nonDigits());
    if (digits.size() < 6)
        return QStringLiteral("رقم الهاتف قصير جداً");
    return std::nullopt;
}

// `label` is the field's name as it appears in the messages; it has no influence on the rules.
std::optional<QString> Validators::name(const QString& value, const QString& label) {
    const QString text = UnicodeText::trimmed(value);
    if (text.isEmpty())
        return QStringLiteral("حقل ") + label + QStringLiteral(" مطلوب");
    // The pattern alone would accept two letters, so the minimum of three rests on this check.
    if (text.size() < 3)
        return QStringLiteral("يجب أن يحتوي ") + label +
               QStringLiteral(" على ثلاثة أحرف على الأقل");
    if (text.size() > 50)
        return QStringLiteral("لا يمكن أن يتجاوز ") + label + QStringLiteral(" خمسين حرفاً");
    if (!matches(_namePattern(), text))
        return QStringLiteral("يجب أن يبدأ وينتهي ") + label +
               QStringLiteral(
                   " بحرف، ويمكن أن يحتوي على أحرف، فراغات، شرطات، فواصل عليا أو نقاط فقط");
    return std::nullopt;
}
