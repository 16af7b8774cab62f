/*
 * Issues a registration key over HTTP and wraps it in an app link, for callers on the same host.
 * issueRegisterLink() first checks where the request comes from, then reads the optional names and
 * Telegram id, and only then asks the key store for a key. Bad input therefore ends in a 422
 * before a key has been created.
 */
#include "http/api_error.h"
#include "http/router.h"
#include "registration/register_key_store.h"
#include "routes/backend_context.h"
#include "routes/routes.h"
#include "util/time_text.h"

#include <QLoggingCategory>
#include <QNetworkInterface>
#include <QRegularExpression>

Q_LOGGING_CATEGORY(lcDevBot, "DevBot")

namespace {
constexpr int nameMaximum = 64;

// A caller on this host: loopback, or one of this host's (or network namespace's) own
// addresses, which is how a local caller reaches a backend bound to a non-loopback address.
bool isLocalCaller(QHostAddress peer) {
    bool mapped = false;
    const quint32 v4 = peer.toIPv4Address(&mapped);
    if (mapped)
        peer = QHostAddress(v4);
    if (peer.isLoopback())
        return true;
    // Read anew for each call, so addresses added or dropped while the server runs are taken into
    // account.
    const auto own = QNetworkInterface::allAddresses();
    return std::any_of(own.begin(), own.end(),
                       [&peer](const QHostAddress& address) { return address.isEqual(peer); });
}

QString nameField(const QJsonObject& body, const char* key) {
    const QJsonValue value = body.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull())
        return {};
    // The length is measured before trimming and in UTF-16 units, so 65 spaces are refused
    // although they would trim to nothing. Absent and null have already returned an empty name
    // above.
    if (!value.isString() || value.toString().size() > nameMaximum)
        throw ApiError(
            422, "VALIDATION_ERROR", "Invalid user data",
            {{QLatin1String(key),
              QStringLiteral("Must be text of at most %1 characters").arg(nameMaximum)}});
    return value.toString().trimmed();
}

QString telegramIdField(const QJsonObject& body) {
    static const QRegularExpression digits("^[1-9][0-9]{0,19}$");
    const QJsonValue value = body.value("telegram_id");
    if (value.isUndefined() || value.isNull())
        return RegisterKeyStore::randomTelegramId();
    // A JSON number is held as a double, so it is cut to a whole number first: 12345.7 becomes
    // "12345". Long ids should be sent as text, as a double is exact only up to 2^53. Other JSON
    // types give empty text, which the pattern then refuses.
    const QString text =
        value.isDouble() ? QString::number(qint64(value.toDouble())) : value.toString();
    if (!digits.match(text).hasMatch())
        throw ApiError(422, "VALIDATION_ERROR", "Invalid user data",
                       {{"telegram_id", "Must be a positive number"}});
    return text;
}

// The URL alphabet without padding lets the result stand in a query string without further
// escaping: "Al" becomes "QWw" where plain Base64 would give "QWw=". UTF-8 comes first so that
// names in any script survive.
QString base64Url(const QString& text) {
    return QString::fromLatin1(
        text.toUtf8().toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

ApiReply issueRegisterLink(const ApiRequest& request, BackendContext& context) {
    if (!isLocalCaller(request.peer()))
        throw ApiError(403, "FORBIDDEN", "This route answers callers on this host only");
    const QJsonObject body = request.jsonBody();
    const QString firstName = nameField(body, "first_name");
    const QString lastName = nameField(body, "last_name");
    const QString telegramId = telegramIdField(body);
    const RegisterKeyStore::Issued issued =
        context.registerKeys.issue(telegramId, firstName, lastName);
    const QString link = "zelmora://app/register?key=" + issued.key +
                         "&first_name=" + base64Url(firstName) +
                         "&last_name=" + base64Url(lastName);
    // The log line carries the id but not the key, which still opens a registration.
    qCInfo(lcDevBot).noquote() << "🤖 registration key issued for Telegram id" << telegramId;
    return ApiReply::ok(QJsonObject{{"key", issued.key},
                                    {"link", link},
                                    {"telegram_id", telegramId},
                                    {"expires_at", isoUtc(issued.expiresAt)}},
                        "Registration link issued");
}
} // namespace

void addDevBotRoutes(Router& router, BackendContext& context) {
    router.add(Router::Method::Post, "/dev/bot/register-link",
               [&context](const ApiRequest& r) { return issueRegisterLink(r, context); });
}
