#pragma once

#include "models/registration_data.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <memory>

class ApiClient;

// The backend calls of registration: the Telegram bot link, and the account itself.
class RegisterService {
public:
    explicit RegisterService(std::shared_ptr<ApiClient> api);

    // The bot link, beginning with "http" ("https://" is put in front of a link without it).
    // Throws the API client's failures, and FormatException when the reply has no bot_link.
    QCoro::Task<QString> generateRegisterLink();

    // Creates the account; the registration key (from the bot's link back into the application)
    // goes unchanged into the register-key header, the rest into the body (see
    // RegistrationData::toJson). Throws std::invalid_argument for a key that would not stay one
    // header, and the API client's failures. (`register` is a reserved word in C++.)
    QCoro::Task<void> registerAccount(RegistrationData data);

private:
    std::shared_ptr<ApiClient> _api;
};
