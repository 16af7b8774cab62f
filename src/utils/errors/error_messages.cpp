/*
 * Turns a caught failure into one sentence for the user. An exception pointer is rethrown to
 * recover its object, whose dynamic type then picks the path: network failures and unreadable data
 * get fixed texts, while a server failure is looked up by its error code first and by its HTTP
 * status second. What matches nothing ends in the general "unexpected" text, so a caller gets a
 * sentence in every case. The table and constants hold untranslated sources, and tr() runs on each
 * call, so a translator installed later still takes effect.
 */
#include "utils/errors/error_messages.h"

#include "utils/errors/api_exception.h"
#include "utils/errors/format_exception.h"

#include <array>
#include <utility>

namespace {

// The sentences are the Arabic sources of ErrorMessages::tr(), which turns a row into the text
// of the installed translation when it is read.
const char* const sessionEndedText =
    QT_TRANSLATE_NOOP("ErrorMessages", "انتهت الجلسة، سجّل الدخول مجدداً");
// The server refused the request itself (its form, size or route): only a newer app helps.
const char* const requestRefused =
    QT_TRANSLATE_NOOP("ErrorMessages", "الخادم لم يقبل هذا الطلب، حدّث التطبيق وحاول مرة أخرى");
// Shared by the INTERNAL_ERROR row and by the fallback for statuses of 500 and above, so both read
// the same and need one translation.
const char* const serverUnavailableText =
    QT_TRANSLATE_NOOP("ErrorMessages", "الخادم غير متاح حالياً، حاول لاحقاً");
// Server settings that cannot be used, whether the server says so or they cannot be read.
const char* const serverSettingsInvalid =
    QT_TRANSLATE_NOOP("ErrorMessages", "إعدادات السيرفر غير صالحة، تواصل مع الدعم");

// The backend's error codes in the order the backend documents them.
const std::array<std::pair<QLatin1String, const char*>, 32>& codeTable() {
    // The array size is part of the type: a new row needs the 32 raised here and in the return
    // type, or the build fails. Each source must be marked with the context "ErrorMessages", since
    // tr() looks it up under that name.
    static const std::array<std::pair<QLatin1String, const char*>, 32> table{{
        {QLatin1String("LOGIN_INVALID"),
         QT_TRANSLATE_NOOP("ErrorMessages", "اسم المستخدم أو كلمة المرور غير صحيحة")},
        {QLatin1String("ACCOUNT_INACTIVE"),
         QT_TRANSLATE_NOOP("ErrorMessages", "هذا الحساب معطّل، تواصل مع الدعم")},
        {QLatin1String("USER_NOT_LINKED"),
         QT_TRANSLATE_NOOP("ErrorMessages",
                           "هذا الحساب غير مسجّل في بوت تيليجرام، سجّل عبر البوت أولاً")},
        {QLatin1String("VALIDATION_ERROR"),
         QT_TRANSLATE_NOOP("ErrorMessages", "البيانات المرسلة غير صالحة")},
        {QLatin1String("CLIENT_NOT_CONFIGURED"),
         QT_TRANSLATE_NOOP("ErrorMessages", "الخدمة غير متاحة حالياً، حاول لاحقاً")},
        {QLatin1String("AUTH_UNAVAILABLE"),
         QT_TRANSLATE_NOOP("ErrorMessages", "خدمة تسجيل الدخول غير متاحة حالياً، حاول بعد قليل")},
        {QLatin1String("AUTH_MISSING"), sessionEndedText},
        {QLatin1String("AUTH_EXPIRED"), sessionEndedText},
        {QLatin1String("AUTH_INVALID"), sessionEndedText},
        {QLatin1String("REFRESH_INVALID"), sessionEndedText},
        {QLatin1String("SERVER_NOT_FOUND"),
         QT_TRANSLATE_NOOP("ErrorMessages", "هذا السيرفر لم يعد متاحاً، اختر سيرفراً آخر")},
        {QLatin1String("SERVER_OFFLINE"),
         QT_TRANSLATE_NOOP("ErrorMessages", "هذا السيرفر متوقف حالياً، اختر سيرفراً آخر")},
        {QLatin1String("SERVER_FULL"),
         QT_TRANSLATE_NOOP("ErrorMessages", "هذا السيرفر ممتلئ حالياً، اختر سيرفراً آخر")},
        {QLatin1String("SERVER_NOT_ENTITLED"),
         QT_TRANSLATE_NOOP("ErrorMessages", "هذا السيرفر متاح للاشتراك المدفوع فقط")},
        {QLatin1String("PROTOCOL_INVALID"), serverSettingsInvalid},
        {QLatin1String("PROTOCOL_NOT_SUPPORTED_BY_SERVER"),
         QT_TRANSLATE_NOOP("ErrorMessages", "هذا السيرفر لا يدعم WireGuard، اختر سيرفراً آخر")},
        {QLatin1String("PROTOCOL_DOWN"),
         QT_TRANSLATE_NOOP("ErrorMessages",
                           "خدمة WireGuard متوقفة على هذا السيرفر حالياً، حاول لاحقاً")},
        {QLatin1String("MAX_KEYS"),
         QT_TRANSLATE_NOOP("ErrorMessages",
                           "وصلت للحد الأقصى من الأجهزة المرتبطة بحسابك، تواصل مع الدعم")},
        {QLatin1String("KEY_NOT_FOUND"),
         QT_TRANSLATE_NOOP("ErrorMessages", "مفتاح الاتصال غير موجود، حاول مرة أخرى")},
        {QLatin1String("REVOKE_PENDING"),
         QT_TRANSLATE_NOOP("ErrorMessages", "يجري إلغاء مفتاح قديم لهذا السيرفر، حاول بعد قليل")},
        {QLatin1String("PROVISION_FAILED"),
         QT_TRANSLATE_NOOP("ErrorMessages", "تعذّر تجهيز الاتصال بهذا السيرفر، حاول لاحقاً")},
        {QLatin1String("ROTATE_FAILED"),
         QT_TRANSLATE_NOOP("ErrorMessages", "تعذّر تجديد مفتاح الاتصال، حاول لاحقاً")},
        {QLatin1String("REVOKE_FAILED"),
         QT_TRANSLATE_NOOP("ErrorMessages", "تعذّر إلغاء مفتاح الاتصال، حاول لاحقاً")},
        // Answers of the HTTP layer and the router, the same for every route.
        {QLatin1String("BAD_REQUEST"), requestRefused},
        {QLatin1String("LENGTH_REQUIRED"), requestRefused},
        {QLatin1String("HEADERS_TOO_LARGE"), requestRefused},
        {QLatin1String("PAYLOAD_TOO_LARGE"), requestRefused},
        {QLatin1String("HTTP_VERSION_NOT_SUPPORTED"), requestRefused},
        {QLatin1String("NOT_FOUND"), requestRefused},
        {QLatin1String("METHOD_NOT_ALLOWED"), requestRefused},
        {QLatin1String("FORBIDDEN"),
         QT_TRANSLATE_NOOP("ErrorMessages", "لا تملك صلاحية لهذا الطلب")},
        {QLatin1String("INTERNAL_ERROR"), serverUnavailableText},
    }};
    return table;
}

// The row's Arabic source for `code`, none when it is not a key.
const char* sourceForCode(const QString& code) {
    // A linear scan is enough for a table this small that is read only after a failure. Keys are
    // distinct, so row order does not affect the result.
    for (const auto& [key, source] : codeTable()) {
        // The comparison is case-sensitive: "SERVER_FULL" finds its row, "server_full" does not.
        // An empty code matches no row either.
        if (code == key)
            return source;
    }
    return nullptr;
}

} // namespace

QString ErrorMessages::of(const std::exception_ptr& error) {
    // Rethrowing a null pointer is undefined behaviour, so this test has to come before the try
    // block.
    if (!error)
        return unexpected();
    // The object behind an exception_ptr can only be reached by throwing it again; the handlers
    // below catch it, so nothing leaves this function.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        // Caught by reference, the exception keeps its dynamic type, which the casts in the other
        // overload depend on; a copy would be cut down to std::exception and end as "unexpected".
        return of(e);
    } catch (...) {
        // Reached by thrown values that do not derive from std::exception, such as an int or a
        // string.
        return unexpected();
    }
}

// Tests the types one after another and returns at the first match. The message inside the
// exception is never shown, as what() is developer text.
QString ErrorMessages::of(const std::exception& error) {
    if (const auto* network = dynamic_cast<const NetworkException*>(&error))
        return network->isTimeout() ? timedOut() : noConnection();
    if (const auto* server = dynamic_cast<const ServerException*>(&error)) {
        // The code is optional and more precise than the status, so it is tried first: status 503
        // with SERVER_FULL tells the user to pick another server, not that the service is down.
        if (server->errorCode()) {
            if (const char* source = sourceForCode(*server->errorCode()))
                return tr(source);
        }
        // Without a known code only the status is left: 502 gives the "unavailable" text, 404 with
        // an unlisted code gives "unexpected".
        return server->code() >= 500 ? serverUnavailable() : unexpected();
    }
    if (dynamic_cast<const FormatException*>(&error))
        return invalidData();
    // A raw failure report that escaped its conversion still gets the sentence it stands for.
    if (const auto* report = dynamic_cast<const ApiFailureReport*>(&error))
        return of(report->toApiException());
    return unexpected();
}

bool ErrorMessages::hasCode(const QString& code) {
    return sourceForCode(code) != nullptr;
}

// Unlike of(), this has no fallback: the empty optional lets the caller tell an unlisted code from
// a listed one and choose its own text.
std::optional<QString> ErrorMessages::forCode(const QString& code) {
    if (const char* source = sourceForCode(code))
        return tr(source);
    return std::nullopt;
}

QString ErrorMessages::sessionEnded() {
    return tr(sessionEndedText);
}
// This text has no table row, so its source stands directly inside tr(), where the translation
// tools can collect it without a separate marker.
QString ErrorMessages::timedOut() {
    return tr("انتهت مهلة الاتصال، حاول مرة أخرى");
}
QString ErrorMessages::noConnection() {
    return tr("تعذّر الاتصال بالخادم، تحقق من اتصالك بالإنترنت");
}
QString ErrorMessages::serverUnavailable() {
    return tr(serverUnavailableText);
}
// Unreadable data and the PROTOCOL_INVALID code share this sentence, because the user can do the
// same about either: contact support.
QString ErrorMessages::invalidData() {
    return tr(serverSettingsInvalid);
}
QString ErrorMessages::unexpected() {
    return tr("حدث خطأ غير متوقع، حاول مرة أخرى");
}
