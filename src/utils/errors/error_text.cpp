/*
 * Turns a failure into log text by rethrowing it and catching it by type.
 */
#include "utils/errors/error_text.h"

#include "utils/errors/api_exception.h"
#include "utils/errors/format_exception.h"

QString errorText(const std::exception_ptr& error) {
    if (!error)
        return QStringLiteral("no error");
    // Handlers are tried from the top, so std::exception, a base of both types before it, must
    // stay below them.
    try {
        std::rethrow_exception(error);
    } catch (const ApiException& e) {
        return e.toString();
    } catch (const FormatException& e) {
        return QStringLiteral("FormatException: ") + e.message();
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return QStringLiteral("unknown error");
    }
}
