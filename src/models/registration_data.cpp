/*
 * Builds the body that creates an account and states the order its members are written in. Both
 * functions spell out the same five names, so a member added or renamed in one must be changed in
 * the other.
 */
#include "models/registration_data.h"

#include "utils/text/unicode_text.h"

QJsonObject RegistrationData::toJson() const {
    return {
        {QStringLiteral("username"), UnicodeText::trimmed(username)},
        {QStringLiteral("password"), password},
        {QStringLiteral("first_name"), UnicodeText::trimmed(firstName)},
        {QStringLiteral("last_name"), UnicodeText::trimmed(lastName)},
        {QStringLiteral("phone_number"), UnicodeText::trimmed(phone)},
    };
}

// The list is built on the first call and shared afterwards, so the reference stays valid.
const QStringList& RegistrationData::jsonMemberOrder() {
    // QJsonObject sorts its members by name; the writer restores this order.
    static const QStringList order{QStringLiteral("username"), QStringLiteral("password"),
                                   QStringLiteral("first_name"), QStringLiteral("last_name"),
                                   QStringLiteral("phone_number")};
    return order;
}
