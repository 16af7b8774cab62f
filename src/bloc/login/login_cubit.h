#pragma once

#include "bloc/cubit.h"
#include "bloc/login/login_state.h"
#include "services/auth_service.h"

#include <QCoro/QCoroTask>

#include <memory>

// The state behind the login form. A second submit while one runs is ignored.
class LoginCubit : public Cubit<LoginState> {
    Q_OBJECT
public:
    explicit LoginCubit(std::shared_ptr<AuthService> service, QObject* parent = nullptr);

    // Completes when the login has ended in LoginSuccess or LoginFailure (at once when ignored).
    QCoro::Task<void> submit(QString username, QString password);

private:
    std::shared_ptr<AuthService> _service;
};
