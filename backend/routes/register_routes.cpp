/*
 * Registers accounts against one-time keys. registerAccount() checks key, form and uniqueness,
 * queues the password for hashing, and in the callback repeats the key and uniqueness checks
 * before writing. The account and the used mark on its key are written in one transaction. The
 * other route only returns the bot link from the context.
 */
#include "accounts/account_store.h"
#include "accounts/registration_form.h"
#include "auth/kdf_pool.h"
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

// Returns only for a usable key; the other states leave as exceptions, so callers can use the
// digest and Telegram id directly. Unknown and expired keys share one answer, while a used key
// gets its own.
RegisterKeyStore::Lookup usableKey(const QString& key, BackendContext& context) {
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
    return lookup;
}

// The checks against what is stored; run before the password is hashed and again after,
// since another registration may have taken the name, phone or key meanwhile.
void checkFree(const RegistrationForm& form, const QString& telegramId, BackendContext& context) {
    // Name and phone conflicts are gathered so that the form can show both at once. The Telegram
    // id comes from the key and not from the form, so its conflict is a separate 409, reported
    // only when the form fields are free.
    QJsonObject errors;
    if (context.accounts.usernameTaken(form.username))
        errors.insert("username", "Username is already registered");
    if (context.accounts.phoneTaken(form.phoneDigits))
        errors.insert("phone_number", "Phone number is already registered");
    if (!errors.isEmpty())
        throw ApiError(422, "VALIDATION_ERROR", "Invalid user data", errors);
    if (context.accounts.telegramIdTaken(telegramId))
        throw ApiError(409, "TELEGRAM_ID_USED", "Telegram ID is already used by another account");
}

// The password is hashed on the key-derivation workers; the database work stays here.
void registerAccount(const ApiRequest& request, const Router::Respond& respond,
                     BackendContext& context) {
    const QString key = QString::fromLatin1(request.header("register-key")).trimmed();
    if (key.isEmpty())
        throw ApiError(400, "REGISTER_KEY_MISSING",
                       "Registration key error: the register-key header is missing");
    const RegisterKeyStore::Lookup lookup = usableKey(key, context);

    QJsonObject errors;
    // An empty result means the form was refused, and errors then holds the reasons by field.
    const std::optional<RegistrationForm> form = RegistrationForm::read(request.jsonBody(), errors);
    if (!form)
        throw ApiError(422, "VALIDATION_ERROR", "Invalid user data", errors);
    // This early pass spares the workers a costly hash for a registration that is already bound to
    // fail.
    checkFree(*form, lookup.telegramId, context);

    // The callback runs after the request is gone, so it owns copies of the key, the form and
    // respond. It keeps the key text and not the first lookup, whose status may be out of date by
    // then.
    const bool queued = context.kdf.hash(
        form->password, [&context, respond, key, accepted = *form](const QString& passwordHash) {
            respond(Router::guarded(
                [&]() -> ApiReply {
                    // Empty text signals that hashing failed; without this test an account with no
                    // password hash would be stored.
                    if (passwordHash.isEmpty())
                        throw ApiError(500, "INTERNAL_ERROR", "Internal server error");
                    // Of two requests racing with the same key, the one that finishes second finds
                    // it used here and gets 409.
                    const RegisterKeyStore::Lookup current = usableKey(key, context);
                    checkFree(accepted, current.telegramId, context);
                    Account account;
                    account.username = accepted.username;
                    account.passwordHash = passwordHash;
                    account.firstName = accepted.firstName;
                    account.lastName = accepted.lastName;
                    account.phoneNumber = accepted.phoneNumber;
                    account.telegramId = current.telegramId;
                    // Opened only after the checks have passed. If create() or markUsed() throws,
                    // commit() is not reached, so an account is not kept without its key being
                    // spent, nor a key spent without an account.
                    Transaction transaction(context.db);
                    const qint64 id = context.accounts.create(account, accepted.phoneDigits);
                    context.registerKeys.markUsed(current.digest);
                    transaction.commit();
                    qCInfo(lcRegisterRoutes).noquote()
                        << "✅ registered user" << id << accepted.username;
                    return ApiReply::ok(QJsonObject{{"id", id}, {"username", accepted.username}},
                                        "Registered");
                },
                QString::fromLatin1(apiPrefix) + "/oauth/zelmora/register"));
        });
    // The callback will not run in this case, so the error has to be thrown from here for the
    // request to be answered.
    if (!queued)
        throw ApiError(503, "AUTH_UNAVAILABLE", "The server is busy; try again shortly")
            .withRetryAfter(1);
}
} // namespace

void addRegisterRoutes(Router& router, BackendContext& context) {
    const QString base = QString::fromLatin1(apiPrefix) + "/oauth/zelmora";
    router.add(Router::Method::Post, base + "/generate-register-link",
               [&context](const ApiRequest&) { return generateRegisterLink(context); });
    router.addDeferred(Router::Method::Post, base + "/register",
                       [&context](const ApiRequest& r, const Router::Respond& respond) {
                           registerAccount(r, respond, context);
                       });
}
