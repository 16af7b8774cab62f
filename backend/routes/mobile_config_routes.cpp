/*
 * Serves the stored mobile configuration for the platform named in the query, without asking for a
 * token.
 */
#include "http/api_error.h"
#include "http/router.h"
#include "mobile/mobile_config.h"
#include "routes/backend_context.h"
#include "routes/routes.h"

#include <QRegularExpression>

namespace {
ApiReply mobileConfig(const ApiRequest& request, BackendContext& context) {
    static const QRegularExpression platformPattern("^[a-z0-9_-]{1,32}$");
    const QString platform = request.query().queryItemValue("platform", QUrl::FullyDecoded);
    // The pattern needs at least one character, so a missing parameter, read as empty text, fails
    // the same test, and only the message differs. Capitals are refused: "ios" passes, "iOS" does
    // not.
    if (!platformPattern.match(platform).hasMatch())
        throw ApiError(422, "VALIDATION_ERROR", "Invalid user data",
                       {{"platform", platform.isEmpty() ? "Field required" : "Unknown platform"}});
    return ApiReply::ok(MobileConfig::forPlatform(context.db, platform));
}
} // namespace

void addMobileConfigRoutes(Router& router, BackendContext& context) {
    router.add(Router::Method::Get, QString::fromLatin1(apiPrefix) + "/mobile/config",
               [&context](const ApiRequest& r) { return mobileConfig(r, context); });
}
