#pragma once

#include <QMap>
#include <QString>

#include <optional>
#include <variant>

// The form's fields as the backend names them (the keys of RegisterFailure::fieldErrors).
namespace RegisterField {
inline const QString username = QStringLiteral("username");
inline const QString password = QStringLiteral("password");
inline const QString firstName = QStringLiteral("first_name");
inline const QString lastName = QStringLiteral("last_name");
inline const QString phoneNumber = QStringLiteral("phone_number");
} // namespace RegisterField

// The form has not been submitted yet.
struct RegisterInitial {
    bool operator==(const RegisterInitial&) const = default;
};
// The account is being sent.
struct RegisterSubmitting {
    bool operator==(const RegisterSubmitting&) const = default;
};
// The backend accepted the account.
struct RegisterSuccess {
    bool operator==(const RegisterSuccess&) const = default;
};
// The backend or the transport refused. `message` is the general text for a dialog (absent when
// only form fields are at fault); `fieldErrors` holds texts for the form's fields by the
// backend's field name (username, password, first_name, last_name, phone_number).
struct RegisterFailure {
    std::optional<QString> message;
    QMap<QString, QString> fieldErrors;
    bool operator==(const RegisterFailure&) const = default;
};

using RegisterState =
    std::variant<RegisterInitial, RegisterSubmitting, RegisterSuccess, RegisterFailure>;
