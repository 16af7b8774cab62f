/*
 * Checks the account form, hands it to a RegisterCubit and turns the cubit's states into signals
 * for the view. Two sources decide a field's message: the local rule, worked out at each call, and
 * the texts of the last refusal, kept by field. Submitting asks the same question as the view
 * does, so a field that shows a message also holds the form back. The outcome does not come back
 * from submit() but later, through follow().
 */
#include "app/account_form_presenter.h"

#include "bloc/auth/auth_bloc.h"
#include "utils/text/validators.h"

#include <QLoggingCategory>

#include <array>

Q_LOGGING_CATEGORY(lcAccountFormPresenter, "AccountFormPresenter")

namespace {

using Field = AccountFormPresenter::Field;

// submit() walks this list, so a field missing here would be sent unchecked.
constexpr std::array allFields{Field::LastName,    Field::FirstName, Field::Username,
                               Field::PhoneNumber, Field::Password,  Field::Confirm};

} // namespace

QString AccountFormPresenter::accountMadeNotice() {
    return tr("تم إنشاء الحساب، سجّل دخولك الآن");
}

QString AccountFormPresenter::Texts::of(Field field) const {
    switch (field) {
    case LastName:
        return lastName;
    case FirstName:
        return firstName;
    case Username:
        return username;
    case PhoneNumber:
        return phoneNumber;
    case Password:
        return password;
    case Confirm:
        return confirm;
    }
    return {};
}

// The form starts on its own cubit and, where holders are installed, on the shared auth state.
// Both can be replaced later through the setters.
AccountFormPresenter::AccountFormPresenter(QObject* parent) : QObject(parent) {
    setRegistration(_own.get());
    if (HolderProvider* holders = HolderProvider::installed())
        setAuth(holders->auth());
}

// The password matters for Confirm alone; the other rules look at the field's own text.
QString AccountFormPresenter::ruleMessage(Field field, const QString& text,
                                          const QString& password) {
    std::optional<QString> message;
    switch (field) {
    case LastName:
        message = Validators::name(text, tr("الكنية"));
        break;
    case FirstName:
        message = Validators::name(text, tr("الاسم"));
        break;
    case Username:
        message = Validators::registerUsername(text);
        break;
    case PhoneNumber:
        message = Validators::phone(text);
        break;
    case Password:
        message = Validators::registerPassword(text);
        break;
    case Confirm:
        message = Validators::confirmPassword(text, password);
        break;
    }
    return message.value_or(QString());
}

// The confirmation is left out: it has done its work once it matches the password.
RegistrationData AccountFormPresenter::dataOf(const Texts& texts, const QString& registrationKey) {
    return {.firstName = texts.firstName,
            .lastName = texts.lastName,
            .username = texts.username,
            .phone = texts.phoneNumber,
            .password = texts.password,
            .registrationKey = registrationKey};
}

std::optional<AccountFormPresenter::Field>
AccountFormPresenter::fieldNamed(const QString& backendName) {
    // Confirm has no entry because the backend knows no such field, so no refusal text can land on
    // it.
    static const QMap<QString, Field> fields{{RegisterField::lastName, LastName},
                                             {RegisterField::firstName, FirstName},
                                             {RegisterField::username, Username},
                                             {RegisterField::phoneNumber, PhoneNumber},
                                             {RegisterField::password, Password}};
    const auto found = fields.constFind(backendName);
    return found == fields.cend() ? std::nullopt : std::optional(*found);
}

// Later state changes are followed, but the state the cubit is already in is not replayed as a
// dialog. The changed() at the end lets busy be read again from the new cubit.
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

// The rule wins over the server text. If a refused username is edited into one the rule rejects,
// the rule's message shows.
QString AccountFormPresenter::messageFor(Field field, const QString& text,
                                         const QString& password) const {
    const QString rule = ruleMessage(field, text, password);
    return rule.isEmpty() ? _serverTexts.value(field) : rule;
}

// The revision moves only when a server text was really removed, so ordinary typing does not make
// the validators run again. Either password field can make or break the match, hence the answer
// that asks for a check of the whole form once both are filled.
bool AccountFormPresenter::edit(Field field, const QString& password, const QString& confirm) {
    if (_serverTexts.remove(field))
        _serverTextsChangedNow();
    const bool passwordEdited = field == Password || field == Confirm;
    return passwordEdited && !password.isEmpty() && !confirm.isEmpty();
}

bool AccountFormPresenter::submit(const Texts& texts) {
    if (busy() || !_registration)
        return false;
    for (const Field field : allFields) {
        // This includes stored server texts: a username the backend refused blocks the next submit
        // until edit() has dropped its text.
        if (!messageFor(field, texts.of(field), texts.password).isEmpty())
            return false;
    }
    if (_registrationKey.isEmpty()) {
        qCWarning(lcAccountFormPresenter) << "❌ submit without a registration key";
        return false;
    }
    _registration->submit(dataOf(texts, _registrationKey));
    // True means the account was handed over, not that it was accepted.
    return true;
}

void AccountFormPresenter::acknowledgeSuccess() {
    // Read before backToStart() goes out, so nothing its receivers do can change whether sign-in
    // is offered.
    const bool signedIn = _auth && std::holds_alternative<AuthAuthenticated>(_auth->state());
    emit backToStart();
    if (!signedIn)
        emit signInOffered(accountMadeNotice());
}

void AccountFormPresenter::follow() {
    emit changed();
    if (const auto* failure = std::get_if<RegisterFailure>(&_registration->state())) {
        // A new refusal replaces the earlier one whole; fields it does not name lose their old
        // text.
        _serverTexts.clear();
        for (auto it = failure->fieldErrors.cbegin(); it != failure->fieldErrors.cend(); ++it) {
            // A name the form lacks is logged and skipped, and the refusal's general text can
            // still reach the dialog.
            if (const std::optional<Field> field = fieldNamed(it.key()))
                _serverTexts.insert(*field, it.value());
            else
                qCWarning(lcAccountFormPresenter).noquote()
                    << "⚠️ refusal names a field the form lacks:" << it.key();
        }
        // Runs even when no field was named, since old texts may just have been cleared. It must
        // come before fieldsRefused(), so that the check it sets off finds the new texts.
        _serverTextsChangedNow();
        if (!_serverTexts.isEmpty())
            emit fieldsRefused();
        const QString message = failure->message.value_or(QString());
        if (!message.isEmpty())
            emit failureDialogRequested(message);
    } else if (std::holds_alternative<RegisterSuccess>(_registration->state())) {
        emit successDialogRequested();
    }
}

void AccountFormPresenter::_serverTextsChangedNow() {
    ++_serverTextsRevision;
    emit serverTextsChanged();
}
