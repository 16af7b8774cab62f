#include "accounts/account_store.h"
#include "accounts/registration_form.h"
#include "auth/password_hasher.h"
#include "http/api_error.h"
#include "http/router.h"
#include "registration/register_key_store.h"
#include "routes/backend_context.h"
#include "routes/routes.h"
#include "storage/database.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcRegisterRoutes, "RegisterRoutes")

namespace {
ApiReply generateRegisterLink(BackendContext& context) {
    return ApiReply::ok(QJsonObject{{"bot_link", context.botLink}});
}

ApiReply registerAccount(const ApiRequest& request, BackendContext& context) {
    const QString key = QString::fromLatin1(request.header("register-key")).trimmed();
    if (key.isEmpty())
        throw ApiError(400, "REGISTER_KEY_MISSING",
                       "Registration key error: the register-key header is missing");
    const RegisterKeyStore::Lookup lookup = context.registerKeys.find(key);
    switch (lookup.status) {
    case RegisterKeyStore::Status::Unknown:
    case RegisterKeyStore::Status::Expired:
        throw ApiError(404, "REGISTER_KEY_INVALID", "Registration key not found or expired");
    case RegisterKeyStore::Status::Used:
        throw ApiError(409, "REGISTER_KEY_USED",
                       "Registration invalid: this registration key has already been used");
    case RegisterKeyStore::Status::Usable:
        break;
    }

    QJsonObject errors;
    const std::optional<RegistrationForm> form = RegistrationForm::read(request.jsonBody(), errors);
    if (!form)
        throw ApiError(422, "VALIDATION_ERROR", "Invalid user data", errors);
    if (context.accounts.usernameTaken(form->username))
        errors.insert("username", "Username is already registered");
    if (context.accounts.phoneTaken(form->phoneDigits))
        errors.insert("phone_number", "Phone number is already registered");
    if (!errors.isEmpty())
        throw ApiError(422, "VALIDATION_ERROR", "Invalid user data", errors);
    if (context.accounts.telegramIdTaken(lookup.telegramId))
        throw ApiError(409, "TELEGRAM_ID_USED", "Telegram ID is already used by another account");

    Account account;
    account.username = form->username;
    account.passwordHash = context.hasher.hash(form->password);
    account.firstName = form->firstName;
    account.lastName = form->lastName;
    account.phoneNumber = form->phoneNumber;
    account.telegramId = lookup.telegramId;
    Transaction transaction(context.db);
    const qint64 id = context.accounts.create(account, form->phoneDigits);
    context.registerKeys.markUsed(lookup.digest);
    transaction.commit();
    qCInfo(lcRegisterRoutes).noquote() << "✅ registered user" << id << form->username;
    return ApiReply::ok(QJsonObject{{"id", id}, {"username", form->username}}, "Registered");
}
} // namespace

void addRegisterRoutes(Router& router, BackendContext& context) {
    const QString base = QString::fromLatin1(kApiPrefix) + "/oauth/zelmora";
    router.add(Router::Method::Post, base + "/generate-register-link",
               [&context](const ApiRequest&) { return generateRegisterLink(context); });
    router.add(Router::Method::Post, base + "/register",
               [&context](const ApiRequest& r) { return registerAccount(r, context); });
}
