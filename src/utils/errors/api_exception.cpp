/*
 * Builds the text forms; what() calls the virtual toString(), so it includes a server error's
 * code.
 */
#include "utils/errors/api_exception.h"

QString ApiException::toString() const {
    return typeName() + QStringLiteral(": ") + _message;
}

const char* ApiException::what() const noexcept {
    // Kept in a member because the returned pointer must outlive this call.
    _what = toString().toStdString();
    return _what.c_str();
}

QString ServerException::toString() const {
    QString text = QStringLiteral("ServerException(") + QString::number(_code);
    if (_errorCode)
        text += QLatin1Char(' ') + *_errorCode;
    return text + QStringLiteral("): ") + message();
}
