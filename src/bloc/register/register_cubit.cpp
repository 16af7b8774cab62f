/*
 * Runs one account submission at a time and publishes how it ended. submit() publishes
 * RegisterSubmitting and starts _submit(), which sends the data and publishes RegisterSuccess or
 * RegisterFailure. Refusals reported by the backend pass through failureFrom(), which sorts their
 * texts between form fields and the general message; other exceptions give a general message
 * alone.
 */
#include "bloc/register/register_cubit.h"

#include "services/register_service.h"
#include "utils/errors/api_exception.h"
#include "utils/errors/error_messages.h"
#include "utils/errors/error_text.h"
#include "utils/errors/register_error_messages.h"

#include <QLoggingCategory>
#include <QPointer>
#include <QStringList>

Q_LOGGING_CATEGORY(lcRegisterCubit, "RegisterCubit")

namespace {

const QStringList& knownFields() {
    using namespace RegisterField;
    static const QStringList fields{username, password, firstName, lastName, phoneNumber};
    return fields;
}

// Without this, a text sent under "phone" would miss knownFields() and end up as general text.
QString fieldAlias(const QString& name) {
    return name == QStringLiteral("phone") ? RegisterField::phoneNumber : name;
}

} // namespace

RegisterCubit::RegisterCubit(std::shared_ptr<RegisterService> service, QObject* parent)
    : Cubit(RegisterInitial{}, parent), _service(std::move(service)) {}

void RegisterCubit::submit(const RegistrationData& data) {
    if (isClosed() || std::holds_alternative<RegisterSubmitting>(state()))
        return;
    // Published before the call starts, so a second submit() meets the guard above.
    emitState(RegisterSubmitting{});
    _submit(data); // runs on
}

QCoro::Task<void> RegisterCubit::_submit(RegistrationData data) {
    QPointer self(this);
    const std::shared_ptr<RegisterService> service = _service;
    RegisterState outcome;
    try {
        co_await service->registerAccount(std::move(data));
        outcome = RegisterSuccess{};
    } catch (const ServerException& e) {
        qCWarning(lcRegisterCubit).noquote() << "❌ register failed: " + e.toString();
        outcome = failureFrom(e);
    } catch (...) {
        const auto error = std::current_exception();
        qCWarning(lcRegisterCubit).noquote() << "❌ register failed: " + errorText(error);
        outcome = RegisterFailure{ErrorMessages::of(error), {}};
    }
    // Each path above has assigned outcome; it is dropped if the holder was destroyed during the
    // wait.
    if (!self)
        co_return;
    emitState(std::move(outcome));
}

RegisterFailure RegisterCubit::failureFrom(const ServerException& failure) {
    if (failure.code() >= 500)
        return RegisterFailure{tr("حدث خطأ في الخادم، يرجى المحاولة لاحقاً"), {}};

    QMap<QString, QString> fieldErrors;
    QStringList generalTexts;
    if (const auto& received = failure.fieldErrors()) {
        for (const auto& [receivedName, receivedText] : *received) {
            const QString name = fieldAlias(receivedName);
            const QString text =
                RegisterErrorMessages::tryTranslate(receivedText).value_or(receivedText);
            // For example, {phone: A, other: B} gives phone_number the text A and makes B a
            // general text. A text without a translation is kept as received.
            if (knownFields().contains(name))
                fieldErrors.insert(name, text);
            else
                generalTexts.append(text);
        }
    }

    std::optional<QString> message;
    if (!generalTexts.isEmpty()) {
        // Further general texts are not shown.
        message = generalTexts.first();
    } else if (fieldErrors.isEmpty()) {
        // Reached without any field or general text: a known error code wins over the message, and
        // a message without a translation gives the unexpected-error text.
        const auto& code = failure.errorCode();
        if (code && ErrorMessages::hasCode(*code))
            message = ErrorMessages::of(failure);
        else
            message = RegisterErrorMessages::tryTranslate(failure.message())
                          .value_or(ErrorMessages::unexpected());
    }
    return RegisterFailure{message, fieldErrors};
}
