#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

// The account fields of a registration request, checked with the same rules the client's form
// states. Each refused field gets one English message of the kinds the client translates.
struct RegistrationForm {
    QString username;
    QString password;
    QString firstName;
    QString lastName;
    QString phoneNumber;
    QString phoneDigits; // the phone number's digits only, the form uniqueness is checked on

    // Reads and checks the body. On refusal `errors` holds one message per refused field
    // (keys username, password, first_name, last_name, phone_number) and nothing is returned.
    static std::optional<RegistrationForm> read(const QJsonObject& body, QJsonObject& errors);
};
