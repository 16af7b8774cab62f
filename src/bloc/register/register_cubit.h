#pragma once

#include "bloc/cubit.h"
#include "bloc/register/register_state.h"
#include "models/registration_data.h"

#include <QCoro/QCoroTask>

#include <memory>

class RegisterService;
class ServerException;

// The account form's holder: sends the new account with the registration key and turns the
// backend's refusals into Arabic texts per field and in general.
class RegisterCubit : public Cubit<RegisterState> {
    Q_OBJECT
public:
    explicit RegisterCubit(std::shared_ptr<RegisterService> service, QObject* parent = nullptr);

    // Sends the form's raw texts and the deep link's key; ignored while a submission runs.
    void submit(const RegistrationData& data);

    // The failure state for a refusal the backend reported: a 5xx answer gives only the
    // server-error text; otherwise texts under known field names go to their fields, the rest
    // become the general message, and without any field text the error code or the message
    // decides.
    static RegisterFailure failureFrom(const ServerException& failure);

private:
    QCoro::Task<void> _submit(RegistrationData data);

    std::shared_ptr<RegisterService> _service;
};
