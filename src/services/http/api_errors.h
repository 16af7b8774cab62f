#pragma once

#include "services/http/http_failure.h"
#include "utils/errors/api_exception.h"

#include <exception>
#include <optional>

// The API's exceptions for what the HTTP layer reports.
namespace ApiErrors {

// A NetworkException, or a ServerException for an answer outside 200..299.
std::exception_ptr fromHttpFailure(const HttpFailure& failure);

// From a failed response, which may be absent.
ServerException fromResponse(const std::optional<HttpResponse>& response);

} // namespace ApiErrors
