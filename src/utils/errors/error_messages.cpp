/*
 * Picks one Arabic sentence for a failure from its dynamic type and, for server failures, from the
 * backend's error code. An exception_ptr is rethrown to reach the object, then the std::exception
 * overload tests for network, server and format failures in turn. A failure report is converted
 * and sent through the same path again. What nothing recognises gets the unexpected-error text.
 */
#include "utils/errors/error_messages.h"

#include "utils/errors/api_exception.h"
#include "utils/errors/format_exception.h"

#include <array>
#include <utility>

namespace {

// Shared by the four codes that mean the user must log in again: three AUTH_ codes and
// REFRESH_INVALID.
const QString sessionEnded = QStringLiteral("انتهت الجلسة، سجّل الدخول مجدداً");
// The server refused the request itself (its form, size or route): only a newer app helps.
const QString requestRefused =
    QStringLiteral("الخادم لم يقبل هذا الطلب، حدّث التطبيق وحاول مرة أخرى");

// The backend's error codes in the order the backend documents them.
const std::array<std::pair<QLatin1String, QString>, 32>& codeTable() {
    // Built on the first call, copying the two shared texts above, so no lookup may run before
    // this file's static initialisers have. The size 32 is the exact row count and also stands in
    // the return type: a row too many does not compile, a row too few leaves one with an empty key
    // and text.
    static const std::array<std::pair<QLatin1String, QString>, 32> table{{
        {QLatin1String("LOGIN_INVALID"), QStringLiteral("اسم المستخدم أو كلمة المرور غير صحيحة")},
        {QLatin1String("ACCOUNT_INACTIVE"), QStringLiteral("هذا الحساب معطّل، تواصل مع الدعم")},
        {QLatin1String("USER_NOT_LINKED"),
         QStringLiteral("هذا الحساب غير مسجّل في بوت تيليجرام، سجّل عبر البوت أولاً")},
        {QLatin1String("VALIDATION_ERROR"), QStringLiteral("البيانات المرسلة غير صالحة")},
        {QLatin1String("CLIENT_NOT_CONFIGURED"),
         QStringLiteral("الخدمة غير متاحة حالياً، حاول لاحقاً")},
        {QLatin1String("AUTH_UNAVAILABLE"),
         QStringLiteral("خدمة تسجيل الدخول غير متاحة حالياً، حاول بعد قليل")},
        {QLatin1String("AUTH_MISSING"), sessionEnded},
        {QLatin1String("AUTH_EXPIRED"), sessionEnded},
        {QLatin1String("AUTH_INVALID"), sessionEnded},
        {QLatin1String("REFRESH_INVALID"), sessionEnded},
        {QLatin1String("SERVER_NOT_FOUND"),
         QStringLiteral("هذا السيرفر لم يعد متاحاً، اختر سيرفراً آخر")},
        {QLatin1String("SERVER_OFFLINE"),
         QStringLiteral("هذا السيرفر متوقف حالياً، اختر سيرفراً آخر")},
        {QLatin1String("SERVER_FULL"), QStringLiteral("هذا السيرفر ممتلئ حالياً، اختر سيرفراً آخر")},
        {QLatin1String("SERVER_NOT_ENTITLED"),
         QStringLiteral("هذا السيرفر متاح للاشتراك المدفوع فقط")},
        {QLatin1String("PROTOCOL_INVALID"),
         QStringLiteral("إعدادات السيرفر غير صالحة، تواصل مع الدعم")},
        {QLatin1String("PROTOCOL_NOT_SUPPORTED_BY_SERVER"),
         QStringLiteral("هذا السيرفر لا يدعم WireGuard، اختر سيرفراً آخر")},
        {QLatin1String("PROTOCOL_DOWN"),
         QStringLiteral("خدمة WireGuard متوقفة على هذا السيرفر حالياً، حاول لاحقاً")},
        {QLatin1String("MAX_KEYS"),
         QStringLiteral("وصلت للحد الأقصى من الأجهزة المرتبطة بحسابك، تواصل مع الدعم")},
        {QLatin1String("KEY_NOT_FOUND"), QStringLiteral("مفتاح الاتصال غير موجود، حاول مرة أخرى")},
        {QLatin1String("REVOKE_PENDING"),
         QStringLiteral("يجري إلغاء مفتاح قديم لهذا السيرفر، حاول بعد قليل")},
        {QLatin1String("PROVISION_FAILED"),
         QStringLiteral("تعذّر تجهيز الاتصال بهذا السيرفر، حاول لاحقاً")},
        {QLatin1String("ROTATE_FAILED"), QStringLiteral("تعذّر تجديد مفتاح الاتصال، حاول لاحقاً")},
        {QLatin1String("REVOKE_FAILED"), QStringLiteral("تعذّر إلغاء مفتاح الاتصال، حاول لاحقاً")},
        // Answers of the HTTP layer and the router, the same for every route.
        {QLatin1String("BAD_REQUEST"), requestRefused},
        {QLatin1String("LENGTH_REQUIRED"), requestRefused},
        {QLatin1String("HEADERS_TOO_LARGE"), requestRefused},
        {QLatin1String("PAYLOAD_TOO_LARGE"), requestRefused},
        {QLatin1String("HTTP_VERSION_NOT_SUPPORTED"), requestRefused},
        {QLatin1String("NOT_FOUND"), requestRefused},
        {QLatin1String("METHOD_NOT_ALLOWED"), requestRefused},
        {QLatin1String("FORBIDDEN"), QStringLiteral("لا تملك صلاحية لهذا الطلب")},
        {QLatin1String("INTERNAL_ERROR"), ErrorMessages::serverUnavailable()},
    }};
    return table;
}

// Scans for an exact match, so "server_full" finds nothing although "SERVER_FULL" is a key. The
// pointer refers to the static table and stays valid after the call; null means the code has no
// row.
const QString* textForCode(const QString& code) {
    for (const auto& [key, text] : codeTable()) {
        if (code == key)
            return &text;
    }
    return nullptr;
}

} // namespace

QString ErrorMessages::of(const std::exception_ptr& error) {
    if (!error)
        return unexpected();
    // An exception_ptr gives no direct access to its object, so it is rethrown and caught here.
    // Catching by reference keeps the dynamic type, which the casts in the other overload depend
    // on.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return of(e);
    } catch (...) {
        return unexpected();
    }
}

QString ErrorMessages::of(const std::exception& error) {
    // The pointer form of dynamic_cast yields null on a mismatch instead of throwing, so the tests
    // can simply follow one another.
    if (const auto* network = dynamic_cast<const NetworkException*>(&error))
        return network->isTimeout() ? timedOut() : noConnection();
    if (const auto* server = dynamic_cast<const ServerException*>(&error)) {
        // A known code wins over the status: 503 with SERVER_FULL gives the full-server sentence.
        // An unknown code is not an error in itself and falls through to the status test, as a
        // missing one does.
        if (server->errorCode()) {
            if (const QString* text = textForCode(*server->errorCode()))
                return *text;
        }
        // Without a known code, 502 reads as server unavailable and 404 as unexpected.
        return server->code() >= 500 ? serverUnavailable() : unexpected();
    }
    if (dynamic_cast<const FormatException*>(&error))
        return invalidData();
    // A raw failure report that escaped its conversion still gets the sentence it stands for.
    if (const auto* report = dynamic_cast<const ApiFailureReport*>(&error))
        return of(report->toApiException());
    // A plain ApiException ends here too, since the casts above name only its subclasses. A report
    // that converts to a null pointer gets the same text through the other overload.
    return unexpected();
}

bool ErrorMessages::hasCode(const QString& code) {
    return textForCode(code) != nullptr;
}

// Unlike of(), this has no fallback sentence, so the caller can tell an unknown code apart and
// choose its own text.
std::optional<QString> ErrorMessages::forCode(const QString& code) {
    if (const QString* text = textForCode(code))
        return *text;
    return std::nullopt;
}

QString ErrorMessages::timedOut() {
    return QStringLiteral("انتهت مهلة الاتصال، حاول مرة أخرى");
}
QString ErrorMessages::noConnection() {
    return QStringLiteral("تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت");
}
// Also the table's text for INTERNAL_ERROR, so a 500 reads the same with or without that code.
QString ErrorMessages::serverUnavailable() {
    return QStringLiteral("الخادم غير متاح حالياً، حاول لاحقاً");
}
// Worded the same as the PROTOCOL_INVALID row but written separately, so a change to one does not
// reach the other.
QString ErrorMessages::invalidData() {
    return QStringLiteral("إعدادات السيرفر غير صالحة، تواصل مع الدعم");
}
QString ErrorMessages::unexpected() {
    return QStringLiteral("حدث خطأ غير متوقع، حاول مرة أخرى");
}
