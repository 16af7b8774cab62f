#include "app/register_form.h"

#include "utils/register_deep_link.h"
#include "utils/validators.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRegisterForm, "RegisterForm")

RegisterForm::RegisterForm(QObject* parent) : QObject(parent) {}

QString RegisterForm::ruleMessage(const QString& field, const QString& text,
                                  const QString& password) {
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

void RegisterForm::setLink(const QVariant& link) {
    _link = link;
    emit linkChanged();
}

QString RegisterForm::messageFor(const QString& field, const QString& text,
                                 const QString& password) const {
    const QString rule = ruleMessage(field, text, password);
    return rule.isEmpty() ? _serverErrors.value(field).toString() : rule;
}

bool RegisterForm::dropServerError(const QString& field) {
    if (!_serverErrors.remove(field))
        return false;
    emit serverErrorsChanged();
    return true;
}

bool RegisterForm::takeRefusal(const QVariantMap& fieldErrors) {
    _serverErrors = fieldErrors;
    emit serverErrorsChanged();
    return !_serverErrors.isEmpty();
}

void RegisterForm::submit(const QString& firstName, const QString& lastName,
                          const QString& password, const QString& phone, const QString& username) {
    if (!_cubit || _link.metaType() != QMetaType::fromType<RegisterDeepLink>()) {
        qCWarning(lcRegisterForm) << "❌ submit without a registration link";
        return;
    }
    const auto* link = static_cast<const RegisterDeepLink*>(_link.constData());
    QMetaObject::invokeMethod(_cubit, "submit", Q_ARG(QString, firstName),
                              Q_ARG(QString, lastName), Q_ARG(QString, password),
                              Q_ARG(QString, phone), Q_ARG(QString, link->key()),
                              Q_ARG(QString, username));
}
