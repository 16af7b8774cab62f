/*
 * Turns the HTTP layer's failures into the exceptions the API's callers handle.
 * HttpFailureError::toApiException passes its stored failure to fromHttpFailure, which picks an
 * exception by kind; a BadResponse goes on to fromResponse, which takes message and codes from the
 * body when it parses as an envelope. The converted exception is returned as a pointer, not thrown
 * here.
 */
#include "services/http/api_errors.h"

#include "models/api_response.h"

namespace {

bool isConnectionRefused(std::optional<int> socketErrno) {
    // Connection refused on Linux, macOS and Windows.
    return socketErrno && (*socketErrno == 111 || *socketErrno == 61 || *socketErrno == 10061);
}

} // namespace

namespace ApiErrors {

std::exception_ptr fromHttpFailure(const HttpFailure& failure) {
    using Kind = HttpFailure::Kind;
    // Only Unknown leaves the switch and reaches the generic message below it; the other kinds
    // return from their case.
    switch (failure.kind) {
    case Kind::ConnectionTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout:
        return std::make_exception_ptr(
            NetworkException(QStringLiteral("Timed out: ") + failure.message, true, false));
    case Kind::BadCertificate:
        return std::make_exception_ptr(NetworkException(QStringLiteral("Bad certificate")));
    case Kind::BadResponse:
        return std::make_exception_ptr(fromResponse(failure.response));
    case Kind::Cancelled:
        return std::make_exception_ptr(NetworkException(QStringLiteral("Request cancelled")));
    case Kind::ConnectionError:
        return std::make_exception_ptr(
            NetworkException(QStringLiteral("Connection failed: ") + failure.message, false,
                             isConnectionRefused(failure.socketErrno)));
    case Kind::Unknown:
        break;
    }
    const QString cause =
        failure.underlyingError.isEmpty() ? failure.message : failure.underlyingError;
    return std::make_exception_ptr(NetworkException(QStringLiteral("Network error: ") + cause));
}

ServerException fromResponse(const std::optional<HttpResponse>& response) {
    // An absent response counts as status 0 and has no envelope, so the message becomes "Non-JSON
    // response (HTTP 0)".
    const int status = response ? response->status : 0;
    const std::optional<ApiResponse> envelope =
        response ? ApiResponse::tryParse(response->data) : std::nullopt;
    if (!envelope) {
        return ServerException(QStringLiteral("Non-JSON response (HTTP %1)").arg(status), status);
    }
    // Field errors come from the raw body because the decoded data has lost the order of an
    // object's members.
    return ServerException(envelope->msg(), envelope->code(), envelope->errorCode(),
                           envelope->fieldErrors(response->body));
}

} // namespace ApiErrors

std::exception_ptr HttpFailureError::toApiException() const {
    return ApiErrors::fromHttpFailure(_failure);
}
