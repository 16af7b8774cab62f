#pragma once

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

    // Creates the account; `registrationKey` (from the bot's link back into the application)
    // goes unchanged into the register-key header. Names, user name and phone are trimmed,
    // the password is sent as typed. Throws the API client's failures.
    // (`register` is a reserved word in C++.)
    QCoro::Task<void> registerAccount(QString firstName, QString lastName, QString password,
                                      QString phone, QString registrationKey, QString username);

private:
    std::shared_ptr<ApiClient> _api;
};
