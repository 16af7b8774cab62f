#pragma once

#include "services/http/http_request.h"
#include "utils/errors/api_exception.h"

#include <QString>

#include <exception>
#include <optional>

// The HTTP layer's report of a failed exchange, before ApiErrors::fromHttpFailure converts it.
struct HttpFailure {
    enum class Kind {
        ConnectionTimeout,
        SendTimeout,
        ReceiveTimeout,
        BadCertificate,
        BadResponse, // a status outside 200..299; `response` holds it
        Cancelled,
        ConnectionError,
        Unknown,
    };

    Kind kind = Kind::Unknown;
    QString message;
    std::optional<HttpResponse> response;
    // The operating system's socket error number behind a connection error, when known.
    std::optional<int> socketErrno;
    // Text form of the underlying error, when there is one.
    QString underlyingError;
    HttpRequest request;
};

// How an HttpFailure travels as an exception out of HttpClient::send.
class HttpFailureError : public std::exception, public ApiFailureReport {
public:
    explicit HttpFailureError(HttpFailure failure) : _failure(std::move(failure)) {}
    const HttpFailure& failure() const { return _failure; }
    const char* what() const noexcept override { return "HTTP failure"; }
    std::exception_ptr toApiException() const override;

private:
    HttpFailure _failure;
};
