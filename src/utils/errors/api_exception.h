/*
 * Describes a failed request as a typed exception: a base with a message, one type for connection
 * trouble and one for an answer with a status code. The base toString() puts typeName() before the
 * message, and what() returns that text.
 */
#pragma once

#include "utils/errors/field_errors.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

// A lower layer's failure report that stands for an ApiException (the HTTP layer's, which may
// escape its conversion); ErrorMessages shows the text of the exception it converts to.
class ApiFailureReport {
public:
    virtual ~ApiFailureReport() = default;
    virtual std::exception_ptr toApiException() const = 0;
};

class ApiException : public std::exception {
public:
    explicit ApiException(QString message) : _message(std::move(message)) {}

    const QString& message() const { return _message; }
    // "<TypeName>: <message>"; ServerException adds its code.
    virtual QString toString() const;
    const char* what() const noexcept override;

protected:
    // Spelled out by hand per class: a subclass without its own override prints under its parent's
    // name.
    virtual QString typeName() const { return QStringLiteral("ApiException"); }

private:
    QString _message;
    // Holds the text behind the pointer that what() returns. Each call replaces it, so do not keep
    // a pointer from an earlier call.
    mutable std::string _what;
};

// ErrorMessages looks only at isTimeout: true gives the timeout sentence, false the no-connection
// one, whatever isConnectionRefused says.
class NetworkException : public ApiException {
public:
    NetworkException(QString message, bool isTimeout = false, bool isConnectionRefused = false)
        : ApiException(std::move(message)), _isTimeout(isTimeout),
          _isConnectionRefused(isConnectionRefused) {}
    bool isTimeout() const { return _isTimeout; }
    bool isConnectionRefused() const { return _isConnectionRefused; }

protected:
    QString typeName() const override { return QStringLiteral("NetworkException"); }

private:
    bool _isTimeout;
    bool _isConnectionRefused;
};

// An errorCode found in the ErrorMessages table decides the user's sentence; otherwise code does.
// The field errors do not appear in toString().
class ServerException : public ApiException {
public:
    ServerException(QString message, int code, std::optional<QString> errorCode = std::nullopt,
                    std::optional<FieldErrors> fieldErrors = std::nullopt)
        : ApiException(std::move(message)), _code(code), _errorCode(std::move(errorCode)),
          _fieldErrors(std::move(fieldErrors)) {}

    int code() const { return _code; }
    const std::optional<QString>& errorCode() const { return _errorCode; }
    const std::optional<FieldErrors>& fieldErrors() const { return _fieldErrors; }
    // "ServerException(<code>[ <errorCode>]): <message>"
    QString toString() const override;

protected:
    QString typeName() const override { return QStringLiteral("ServerException"); }

private:
    int _code;
    std::optional<QString> _errorCode;
    std::optional<FieldErrors> _fieldErrors;
};
