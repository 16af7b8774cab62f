#pragma once

#include "accounts/account.h"

class ApiRequest;
struct BackendContext;

struct Caller {
    Account account;
    qint64 sessionId = 0;
};

// The account behind the request's bearer token, or a thrown 401 (AUTH_MISSING, AUTH_INVALID,
// AUTH_EXPIRED) or 403 (ACCOUNT_INACTIVE).
Caller authenticate(const ApiRequest& request, BackendContext& context);
