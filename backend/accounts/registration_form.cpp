/*
 * Turns a registration body into a checked form or a set of messages keyed by field. read first
 * fetches all five fields as text, then passes each one through its own check, so a single answer
 * can report problems in several fields. Each check returns its first problem, or nothing when the
 * value is acceptable, which makes the order of its tests decide the message. Whether a name or
 * number is already taken is not examined here.
 */
#include "accounts/registration_form.h"

#include <QRegularExpression>

namespace {
// Lengths here are compared with QString::size(), which counts UTF-16 units, so a character
// outside the basic plane, such as an emoji, counts as two.
constexpr int passwordMaximum = 256;
constexpr int phoneDigitsMaximum = 20;

// Reads one text field. A missing or null field is empty text; any other non-text value is
// refused here with its own message.
std::optional<QString> textField(const QJsonObject& body, const QString& key, QJsonObject& errors) {
    const QJsonValue value = body.value(key);
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString()) {
        errors.insert(key, "Invalid user data: " + key + " must be a string");
        // No value means the error is already recorded, while empty text means the field was
        // absent; read relies on this difference to skip further checks.
        return std::nullopt;
    }
    return value.toString();
}

std::optional<QString> usernameProblem(const QString& username) {
    // Static, so the pattern is compiled once, on first use, and shared by later calls.
    static const QRegularExpression allowed("^[a-zA-Z][a-zA-Z0-9_]*$");
    if (username.isEmpty())
        return "Username is required";
    if (username.size() < 3 || username.size() > 20)
        return "Username must be between 3 and 20 characters";
    // front() needs the non-empty text ensured above. isLetter() also accepts letters of other
    // scripts, so the 0x7f bound narrows it to ASCII: "éva" and "1abc" both get this message
    // rather than the next one.
    if (!username.front().isLetter() || username.front().unicode() > 0x7f)
        return "Username must start with a letter";
    if (!allowed.match(username).hasMatch())
        return "Username can only contain English letters, numbers and underscores";
    return std::nullopt;
}

std::optional<QString> passwordProblem(const QString& password) {
    static const QRegularExpression digit("[0-9]");
    static const QRegularExpression capital("[A-Z]");
    if (password.isEmpty())
        return "Password is required";
    if (password.size() < 8)
        return "Password must be at least 8 characters";
    if (password.size() > passwordMaximum)
        return QStringLiteral("Invalid user data: password cannot exceed %1 characters")
            .arg(passwordMaximum);
    // Only ASCII digits and capitals satisfy these two tests; a password whose sole capital is "É"
    // is still refused.
    if (!digit.match(password).hasMatch())
        return "Password must contain at least one number";
    if (!capital.match(password).hasMatch())
        return "Password must contain at least one uppercase letter";
    return std::nullopt;
}

std::optional<QString> nameProblem(const QString& name, const QString& label) {
    // The first and last characters must be letters and the punctuation may stand only between
    // them: "O'Neil" passes, "Anna-" does not.
    static const QRegularExpression allowed(R"(^\p{L}[\p{L}\s\-'.]*\p{L}$)",
                                            QRegularExpression::UseUnicodePropertiesOption);
    if (name.isEmpty())
        return "Field required";
    if (name.size() < 3 || name.size() > 50)
        return label + " must be between 3 and 50 characters";
    if (!allowed.match(name).hasMatch())
        return label + " can only contain letters, spaces, hyphens, apostrophes and periods";
    return std::nullopt;
}

std::optional<QString> phoneProblem(const QString& phone, const QString& digits) {
    static const QRegularExpression allowed(R"(^[0-9+\-()\s]+$)");
    if (phone.isEmpty())
        return "Field required";
    // The pattern alone would accept "(--)", so the digits are counted as well: "+1 (555) 010"
    // leaves 1555010, seven digits, and passes.
    if (!allowed.match(phone).hasMatch() || digits.size() < 6 || digits.size() > phoneDigitsMaximum)
        return "Invalid phone number format";
    return std::nullopt;
}
} // namespace

std::optional<RegistrationForm> RegistrationForm::read(const QJsonObject& body,
                                                       QJsonObject& errors) {
    const auto username = textField(body, "username", errors);
    const auto password = textField(body, "password", errors);
    const auto firstName = textField(body, "first_name", errors);
    const auto lastName = textField(body, "last_name", errors);
    const auto phone = textField(body, "phone_number", errors);

    RegistrationForm form;
    // Surrounding white space is not part of any field but the password.
    auto check = [&errors](const char* key, const std::optional<QString>& problem) {
        if (problem)
            errors.insert(QLatin1String(key), *problem);
    };
    // A field of the wrong type is skipped: checking it would insert under the same key and
    // replace the message from textField.
    if (username) {
        form.username = username->trimmed();
        check("username", usernameProblem(form.username));
    }
    if (password) {
        form.password = *password;
        check("password", passwordProblem(form.password));
    }
    if (firstName) {
        form.firstName = firstName->trimmed();
        check("first_name", nameProblem(form.firstName, "First name"));
    }
    if (lastName) {
        form.lastName = lastName->trimmed();
        check("last_name", nameProblem(form.lastName, "Last name"));
    }
    if (phone) {
        form.phoneNumber = phone->trimmed();
        // as_const keeps the loop from detaching the shared string. The explicit range takes ASCII
        // digits only, where isDigit() would also let in those of other scripts.
        for (QChar c : std::as_const(form.phoneNumber)) {
            if (c >= u'0' && c <= u'9')
                form.phoneDigits.append(c);
        }
        check("phone_number", phoneProblem(form.phoneNumber, form.phoneDigits));
    }
    // errors is not cleared on entry, so the caller must pass an empty object; an entry left from
    // before would refuse a valid form.
    if (!errors.isEmpty())
        return std::nullopt;
    return form;
}
