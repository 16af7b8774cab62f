#include "app/account_form_presenter.h"

#include "bloc/auth/auth_bloc.h"
#include "utils/text/validators.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAccountFormPresenter, "AccountFormPresenter")

QString AccountFormPresenter::accountMadeNotice() {
    return tr("تم إنشاء الحساب، سجّل دخولك الآن");
}

namespace {

// The backend's field names, and the form's own second password.
const QString& lastNameField = RegisterField::lastName;
const QString& firstNameField = RegisterField::firstName;
const QString& usernameField = RegisterField::username;
const QString& phoneField = RegisterField::phoneNumber;
const QString& passwordField = RegisterField::password;
const QString confirmField = QStringLiteral("confirm");

const QStringList& allFields() {
    static const QStringList fields{lastNameField, firstNameField, usernameField,
                                    phoneField,    passwordField,  confirmField};
    return fields;
}

} // namespace

AccountFormPresenter::AccountFormPresenter(QObject* parent) : QObject(parent) {
    setRegistration(_own.get());
    if (HolderProvider* holders = HolderProvider::installed())
        setAuth(holders->auth());
}

QString AccountFormPresenter::ruleMessage(const QString& field, const QString& text,
                                          const QString& password) {
    std::optional<QString> message;
    if (field == lastNameField)
        message = Validators::name(text, tr("الكنية"));
    else if (field == firstNameField)
        message = Validators::name(text, tr("الاسم"));
    else if (field == usernameField)
        message = Validators::registerUsername(text);
    else if (field == phoneField)
        message = Validators::phone(text);
    else if (field == passwordField)
        message = Validators::registerPassword(text);
    else if (field == confirmField)
        message = Validators::confirmPassword(text, password);
    return message.value_or(QString());
}

RegistrationData AccountFormPresenter::dataOf(const QVariantMap& texts,
                                              const QString& registrationKey) {
    return {.firstName = texts.value(firstNameField).toString(),
            .lastName = texts.value(lastNameField).toString(),
            .username = texts.value(usernameField).toString(),
            .phone = texts.value(phoneField).toString(),
            .password = texts.value(passwordField).toString(),
            .registrationKey = registrationKey};
}

void AccountFormPresenter::setRegistration(RegisterCubit* registration) {
    if (_registration)
        disconnect(_registration, nullptr, this, nullptr);
    _registration = registration;
    if (registration)
        connect(registration, &RegisterCubit::stateChanged, this, &AccountFormPresenter::follow);
    emit changed();
}

void AccountFormPresenter::setAuth(AuthBloc* auth) {
    _auth = auth;
}

void AccountFormPresenter::setRegistrationKey(const QString& key) {
    if (key == _registrationKey)
        return;
    _registrationKey = key;
    emit inputsChanged();
}

bool AccountFormPresenter::busy() const {
    return _registration && std::holds_alternative<RegisterSubmitting>(_registration->state());
}

QString AccountFormPresenter::messageFor(const QString& field, const QString& text,
                                         const QString& password) const {
    const QString rule = ruleMessage(field, text, password);
    return rule.isEmpty() ? _serverErrors.value(field).toString() : rule;
}

bool AccountFormPresenter::edit(const QString& field, const QVariantMap& texts) {
    if (_serverErrors.remove(field))
        emit serverErrorsChanged();
    const bool passwordEdited = field == passwordField || field == confirmField;
    return passwordEdited && !texts.value(passwordField).toString().isEmpty() &&
           !texts.value(confirmField).toString().isEmpty();
}

bool AccountFormPresenter::submit(const QVariantMap& texts) {
    if (busy() || !_registration)
        return false;
    const QString password = texts.value(passwordField).toString();
    for (const QString& field : allFields()) {
        if (!messageFor(field, texts.value(field).toString(), password).isEmpty())
            return false;
    }
    if (_registrationKey.isEmpty()) {
        qCWarning(lcAccountFormPresenter) << "❌ submit without a registration key";
        return false;
    }
    _registration->submit(dataOf(texts, _registrationKey));
    return true;
}

void AccountFormPresenter::acknowledgeSuccess() {
    const bool signedIn = _auth && std::holds_alternative<AuthAuthenticated>(_auth->state());
    emit backToStart();
    if (!signedIn)
        emit signInOffered(accountMadeNotice());
}

void AccountFormPresenter::follow() {
    emit changed();
    if (const auto* failure = std::get_if<RegisterFailure>(&_registration->state())) {
        _serverErrors.clear();
        for (auto it = failure->fieldErrors.cbegin(); it != failure->fieldErrors.cend(); ++it)
            _serverErrors.insert(it.key(), it.value());
        emit serverErrorsChanged();
        if (!_serverErrors.isEmpty())
            emit fieldsRefused();
        const QString message = failure->message.value_or(QString());
        if (!message.isEmpty())
            emit failureDialogRequested(message);
    } else if (std::holds_alternative<RegisterSuccess>(_registration->state())) {
        emit successDialogRequested();
    }
}
