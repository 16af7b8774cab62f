#pragma once

#include <QJsonObject>
#include <QString>

#include <stdexcept>

// A refusal that ends a request: thrown anywhere below a route handler and turned into the
// failure envelope by ApiServer, so handlers read as the straight success path.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, QString errorCode, QString message, QJsonObject fieldErrors = {})
        : std::runtime_error(message.toStdString()), _status(status),
          _errorCode(std::move(errorCode)), _message(std::move(message)),
          _fieldErrors(std::move(fieldErrors)) {}

    int status() const { return _status; }
    const QString& errorCode() const { return _errorCode; }
    const QString& message() const { return _message; }
    const QJsonObject& fieldErrors() const { return _fieldErrors; }
    // Seconds a client should wait before asking again (Retry-After); 0 when not said.
    qint64 retryAfterSeconds() const { return _retryAfterSeconds; }
    ApiError& withRetryAfter(qint64 seconds) {
        _retryAfterSeconds = seconds;
        return *this;
    }

private:
    int _status;
    QString _errorCode;
    QString _message;
    QJsonObject _fieldErrors;
    qint64 _retryAfterSeconds = 0;
};
