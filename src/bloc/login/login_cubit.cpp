/*
 * Runs one login attempt at a time against the authentication service and publishes its progress
 * and its outcome, with the tokens on success or a displayable sentence on failure.
 */
#include "bloc/login/login_cubit.h"

#include "utils/errors/error_messages.h"
#include "utils/errors/error_text.h"

#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcLoginCubit, "LoginCubit")

LoginCubit::LoginCubit(std::shared_ptr<AuthService> service, QObject* parent)
    : Cubit(LoginInitial{}, parent), _service(std::move(service)) {}

QCoro::Task<void> LoginCubit::submit(QString username, QString password) {
    if (std::holds_alternative<LoginSubmitting>(state()))
        co_return;
    // Published before the wait, since this state is what makes the check above reject a second
    // submit.
    emitState(LoginSubmitting{});
    QPointer self(this);
    auto service = _service;
    std::exception_ptr failure;
    try {
        AuthTokens tokens = co_await service->login(std::move(username), std::move(password));
        if (self)
            emitState(LoginSuccess{std::move(tokens)});
        co_return;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!self)
        co_return;
    qCWarning(lcLoginCubit).noquote() << "❌ login failed:" << errorText(failure);
    emitState(LoginFailure{ErrorMessages::of(failure)});
}
