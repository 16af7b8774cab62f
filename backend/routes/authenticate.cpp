/*
 * Turns a bearer token into the account behind it in two stages: the session store judges the
 * token, then the account store supplies the current account. Each failure leaves as an ApiError,
 * so a caller that gets a value back needs no further check.
 */
#include "routes/authenticate.h"

#include "accounts/account_store.h"
#include "auth/session_store.h"
#include "http/api_error.h"
#include "http/api_request.h"
#include "routes/backend_context.h"
#include "util/time_text.h"

Caller authenticate(const ApiRequest& request, BackendContext& context) {
    const SessionStore::Access access = context.sessions.checkAccess(request.bearerToken());
    switch (access.status) {
    case SessionStore::AccessStatus::Missing:
        throw ApiError(401, "AUTH_MISSING", "Authorization header missing");
    case SessionStore::AccessStatus::Invalid:
        throw ApiError(401, "AUTH_INVALID", "Invalid access token");
    case SessionStore::AccessStatus::Expired:
        throw ApiError(401, "AUTH_EXPIRED", "Access token expired");
    case SessionStore::AccessStatus::Valid:
        break;
    }
    // Read on each request, so disabling an account takes effect at its next call and does not
    // wait for the token to expire.
    std::optional<Account> account = context.accounts.byId(access.userId);
    if (!account)
        throw ApiError(401, "AUTH_INVALID", "Invalid access token");
    if (!account->isUsable(nowSeconds()))
        throw ApiError(403, "ACCOUNT_INACTIVE", "This account is disabled");
    return {*account, access.sessionId};
}
