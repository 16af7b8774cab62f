#include "app/account_form_presenter.h"

#include "app/holder_follow.h"
#include "bloc/auth/auth_contract.h"
#include "bloc/register/register_contract.h"
#include "bloc/state_holder.h"
#include "utils/text/validators.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcAccountFormPresenter, "AccountFormPresenter")

QString AccountFormPresenter::accountMadeNotice() {
    return tr("تم إنشاء الحساب، سجّل دخولك الآن");
}

namespace {

// The backend's field names, and the form's own second password.
const QString lastNameField = RegisterContract::Field::lastName;
const QString firstNameField = RegisterContract::Field::firstName;
const QString usernameField = RegisterContract::Field::username;
const QString phoneField = RegisterContract::Field::phoneNumber;
const QString passwordField = RegisterContract::Field::password;
const QString confirmField = QStringLiteral("confirm");

const QStringList& allFields() {
    static const QStringList fields{lastNameField, firstNameField, usernameField,
                                    phoneField,    passwordField,  confirmField};
    return fields;
}

} // namespace

AccountFormPresenter::AccountFormPresenter(QObject* parent) : QObject(parent) {}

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

void AccountFormPresenter::setRegistration(QObject* registration) {
    if (!followHolder(_registration, registration, this, &AccountFormPresenter::follow))
        return;
    emit inputsChanged();
    emit changed();
}

void AccountFormPresenter::setAuth(QObject* auth) {
    if (auth == _auth)
        return;
    _auth = auth;
    emit inputsChanged();
}

void AccountFormPresenter::setRegistrationKey(const QString& key) {
    if (key == _registrationKey)
        return;
    _registrationKey = key;
    emit inputsChanged();
}

bool AccountFormPresenter::busy() const {
    return holderKind(_registration) == RegisterContract::Kind::submitting;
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
    QMetaObject::invokeMethod(_registration, RegisterContract::Command::submit,
                              Q_ARG(RegistrationData, dataOf(texts, _registrationKey)));
    return true;
}

void AccountFormPresenter::acknowledgeSuccess() {
    const bool signedIn = holderKind(_auth) == AuthContract::Kind::authenticated;
    emit backToStart();
    if (!signedIn)
        emit signInOffered(accountMadeNotice());
}

void AccountFormPresenter::follow() {
    using namespace RegisterContract;
    const QVariantMap state = holderState(_registration);
    const QString kind = state.value(kindKey).toString();
    emit changed();
    if (kind == Kind::failure) {
        _serverErrors = state.value(Key::fieldErrors).toMap();
        emit serverErrorsChanged();
        if (!_serverErrors.isEmpty())
            emit fieldsRefused();
        const QString message = state.value(Key::message).toString();
        if (!message.isEmpty())
            emit failureDialogRequested(message);
    } else if (kind == Kind::success) {
        emit successDialogRequested();
    }
}
