/*
 * Defines the exceptions for failed backend calls: a base that carries the message, one subclass
 * for network failures and one for error responses. fromDio() picks the subclass from an HTTP
 * failure and returns it as an exception_ptr, which the receiver must rethrow to catch by type.
 * Each class overrides typeName(), which gives the text form its prefix. Catch by reference, since
 * a copy into the base type loses the subclass data.
 */
#pragma once

#include "services/http/http_failure.h"
#include "utils/field_errors.h"

#include <QString>

#include <exception>
#include <optional>
#include <string>

class ApiException : public std::exception {
public:
    explicit ApiException(QString message) : _message(std::move(message)) {}

    const QString& message() const { return _message; }
    // "<TypeName>: <message>"; ServerException adds its code.
    virtual QString toString() const;
    const char* what() const noexcept override;

    // Converts the HTTP layer's failure report into a NetworkException or ServerException.
    static std::exception_ptr fromDio(const HttpFailure& failure);

protected:
    virtual QString typeName() const { return QStringLiteral("ApiException"); }
    static bool _isConnectionRefused(std::optional<int> socketErrno);

private:
    QString _message;
    // Mutable so that const members can write it; the pointer returned by what() needs storage
    // that lives as long as the exception.
    mutable std::string _what;
};

class NetworkException : public ApiException {
public:
    // Both flags default to false, so a failure that is neither a timeout nor a refusal needs only
    // a message.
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

class ServerException : public ApiException {
public:
    // nullopt means that no error code or field errors were supplied, which stays distinct from an
    // empty value.
    ServerException(QString message, int code, std::optional<QString> errorCode = std::nullopt,
                    std::optional<FieldErrors> fieldErrors = std::nullopt)
        : ApiException(std::move(message)), _code(code), _errorCode(std::move(errorCode)),
          _fieldErrors(std::move(fieldErrors)) {}

    int code() const { return _code; }
    // The returned references are valid only while the exception exists; copy what must outlive
    // the catch block.
    const std::optional<QString>& errorCode() const { return _errorCode; }
    const std::optional<FieldErrors>& fieldErrors() const { return _fieldErrors; }
    // "ServerException(<code>[ <errorCode>]): <message>"
    QString toString() const override;

    // From a failed response, which may be absent.
    static ServerException fromResponse(const std::optional<HttpResponse>& response);

protected:
    QString typeName() const override { return QStringLiteral("ServerException"); }

private:
    int _code;
    std::optional<QString> _errorCode;
    std::optional<FieldErrors> _fieldErrors;
};
