#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>
#include <QStringList>

// What the account form sends to create an account: the texts as the user typed them and the
// registration link's one-time key. The key travels in a request header only; this record has
// no text form, so it cannot reach a log line by accident.
struct RegistrationData {
    QString firstName;
    QString lastName;
    QString username;
    QString phone;
    QString password;
    QString registrationKey;

    // The request body: names, user name and phone trimmed, the password as typed, no key.
    QJsonObject toJson() const;
    // The body's member names in the order the account form lists them.
    static const QStringList& jsonMemberOrder();

    bool operator==(const RegistrationData&) const = default;
};
Q_DECLARE_METATYPE(RegistrationData)
