/*
 * Combines local field rules with the texts of the last server refusal, and passes the finished
 * form to the cubit. ruleMessage is stateless, while messageFor adds the stored server texts.
 * takeRefusal fills that store and dropServerError removes one entry, both announcing it through
 * serverErrorsChanged.
 */
#include "app/register_form.h"

#include "utils/validators.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRegisterForm, "RegisterForm")

RegisterForm::RegisterForm(QObject* parent) : QObject(parent) {}

QString RegisterForm::ruleMessage(const QString& field, const QString& text,
                                  const QString& password) {
    // Stays empty when the rule passes or the field name is unknown; both come out as an empty
    // string. Only "confirm" looks at the password argument.
    std::optional<QString> message;
    if (field == u"last_name")
        message = Validators::name(text, QStringLiteral("الكنية"));
    else if (field == u"first_name")
        message = Validators::name(text, QStringLiteral("الاسم"));
    else if (field == u"username")
        message = Validators::registerUsername(text);
    else if (field == u"phone_number")
        message = Validators::phone(text);
    else if (field == u"password")
        message = Validators::registerPassword(text);
    else if (field == u"confirm")
        message = Validators::confirmPassword(text, password);
    return message.value_or(QString());
}

void RegisterForm::setCubit(QObject* cubit) {
    if (cubit == _cubit)
        return;
    _cubit = cubit;
    emit cubitChanged();
}

void RegisterForm::setRegistrationKey(const QString& key) {
    if (key == _registrationKey)
        return;
    _registrationKey = key;
    emit registrationKeyChanged();
}

QString RegisterForm::messageFor(const QString& field, const QString& text,
                                 const QString& password) const {
    const QString rule = ruleMessage(field, text, password);
    // A failing rule hides the server text without removing it, so that text shows again once the
    // rule passes, unless dropServerError was called.
    return rule.isEmpty() ? _serverErrors.value(field).toString() : rule;
}

bool RegisterForm::dropServerError(const QString& field) {
    // remove returns how many entries went, so editing a field without a server text emits
    // nothing.
    if (!_serverErrors.remove(field))
        return false;
    emit serverErrorsChanged();
    return true;
}

bool RegisterForm::takeRefusal(const QVariantMap& fieldErrors) {
    // Replaces rather than merges: a refusal for "phone_number" alone also clears an older
    // "username" text, and an empty map clears all.
    _serverErrors = fieldErrors;
    emit serverErrorsChanged();
    return !_serverErrors.isEmpty();
}

void RegisterForm::submit(const QString& firstName, const QString& lastName,
                          const QString& password, const QString& phone, const QString& username) {
    if (!_cubit || _registrationKey.isEmpty()) {
        qCWarning(lcRegisterForm) << "❌ submit without a registration key";
        return;
    }
    // The method is looked up by name at run time, so a changed parameter order or type in the
    // cubit's submit is not caught by the compiler. The key goes fifth, before the username.
    QMetaObject::invokeMethod(_cubit, "submit", Q_ARG(QString, firstName), Q_ARG(QString, lastName),
                              Q_ARG(QString, password), Q_ARG(QString, phone),
                              Q_ARG(QString, _registrationKey), Q_ARG(QString, username));
}
