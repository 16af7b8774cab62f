#pragma once

#include "services/http/http_failure.h"

#include <QCoro/QCoroTask>

#include <variant>

// A step of HttpClient's interceptor chain. The request step passes the request on (possibly
// changed) or rejects it with a failure that goes straight to the caller, skipping every
// failure step. The failure step passes the failure on or resolves the call with a response.
class Interceptor {
public:
    virtual ~Interceptor() = default;

    using RequestOutcome = std::variant<HttpRequest, HttpFailure>;
    using FailureOutcome = std::variant<HttpFailure, HttpResponse>;

    virtual QCoro::Task<RequestOutcome> onRequest(HttpRequest request) {
        co_return RequestOutcome(std::move(request));
    }
    virtual QCoro::Task<FailureOutcome> onError(HttpFailure failure) {
        co_return FailureOutcome(std::move(failure));
    }
};
