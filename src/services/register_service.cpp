/*
 * Makes two POST calls through the shared ApiClient, both with requiresAuth off, so neither needs
 * a session. One reads a single text member from the reply and shapes it into a link; the other
 * sends the account data and ignores the reply, so completing without an exception is its success.
 * No state passes between them.
 */
#include "services/register_service.h"

#include "constants.h"
#include "services/api_client.h"
#include "utils/errors/format_exception.h"
#include "utils/text/json_text.h"
#include "utils/text/unicode_text.h"

#include <QJsonObject>
#include <QLoggingCategory>

#include <chrono>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcRegisterService, "RegisterService")

namespace {

// A member that is absent or null reads as the empty text; any other value as its text form.
QString textOf(const QJsonValue& value) {
    return value.isNull() || value.isUndefined() ? QString() : jsonText(value);
}

// A header value must stay one header: control characters (CR, LF, NUL, ...) could end it.
bool isSafeHeaderValue(const QString& value) {
    // Tab (0x09) is refused and space (0x20) is allowed. Characters above 0x7F pass, because their
    // UTF-8 bytes are all 0x80 or higher and cannot form a control byte in the header.
    for (QChar c : value) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7F)
            return false;
    }
    return true;
}

} // namespace

RegisterService::RegisterService(std::shared_ptr<ApiClient> api) : _api(std::move(api)) {}

QCoro::Task<QString> RegisterService::generateRegisterLink() {
    const ApiCallOptions options{.requiresAuth = false};
    const ApiResponse response =
        co_await _api->post(ApiConstants::generateRegisterLink, std::nullopt, options);
    // A missing member, a null and a blank text all end as the empty string here, so one check
    // covers them.
    QString link =
        UnicodeText::trimmed(textOf(response.dataAsMap().value(QStringLiteral("bot_link"))));
    if (link.isEmpty())
        throw FormatException(QStringLiteral("Missing \"bot_link\" in response"));
    qCInfo(lcRegisterService).noquote() << "✅ got bot link";
    if (!link.startsWith(QStringLiteral("http")))
        link.prepend(QStringLiteral("https://"));
    co_return link;
}

QCoro::Task<void> RegisterService::registerAccount(RegistrationData data) {
    if (!isSafeHeaderValue(data.registrationKey))
        throw std::invalid_argument("registration key holds control characters");
    const HttpHeaders headers{{QByteArrayLiteral("register-key"), data.registrationKey.toUtf8()}};
    // QJsonObject sorts its members by key, so the wanted order of the body travels separately in
    // bodyOrder.
    const ApiCallOptions options{.headers = headers,
                                 .requiresAuth = false,
                                 .timeout = std::chrono::seconds(30),
                                 .bodyOrder = RegistrationData::jsonMemberOrder()};
    co_await _api->post(ApiConstants::registerAccount, QJsonValue(data.toJson()), options);
    qCInfo(lcRegisterService).noquote() << "✅ registered";
}
