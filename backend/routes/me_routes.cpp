/*
 * Serves what a signed-in user sees of their own: profile, server list and WireGuard keys. Each
 * handler calls authenticate() first, so a bad token or a disabled account ends the request by
 * exception before the catalogue or the key provisioner is used.
 */
#include "http/api_error.h"
#include "http/router.h"
#include "routes/authenticate.h"
#include "routes/backend_context.h"
#include "routes/routes.h"
#include "servers/server_catalogue.h"
#include "wireguard/key_provisioner.h"

#include <QJsonArray>

namespace {
ApiReply profile(const ApiRequest& request, BackendContext& context) {
    return ApiReply::ok(authenticate(request, context).account.profileJson());
}

ApiReply servers(const ApiRequest& request, BackendContext& context) {
    // Called only for its exceptions; the list does not depend on which account asks.
    authenticate(request, context);
    const QUrlQuery query = request.query();
    const QString protocol = query.queryItemValue("protocol", QUrl::FullyDecoded);
    // Absent and empty differ here: without the parameter the empty text goes on to listed(),
    // while "?protocol=" is refused with 422. Matching is case-sensitive, so "WireGuard" is
    // refused too.
    if (query.hasQueryItem("protocol") && protocol != u"wireguard" && protocol != u"openvpn")
        throw ApiError(422, "VALIDATION_ERROR", "Invalid user data",
                       {{"protocol", "Unknown protocol"}});
    QJsonArray list;
    for (const Server& server : context.catalogue.listed(protocol))
        list.append(server.toJson());
    return ApiReply::ok(list);
}

ApiReply keys(const ApiRequest& request, BackendContext& context) {
    return ApiReply::ok(context.keys.listKeys(authenticate(request, context).account));
}

ApiReply provisionKey(const ApiRequest& request, BackendContext& context) {
    const Caller caller = authenticate(request, context);
    // The two parameters are the {} parts of the registered path in order, so /keys/a/b passes "a"
    // and then "b". They are handed on unchecked by this handler, which leaves judging them to
    // provision().
    return ApiReply::ok(
        context.keys.provision(caller.account, request.pathParam(0), request.pathParam(1)),
        "Key ready");
}
} // namespace

void addMeRoutes(Router& router, BackendContext& context) {
    const QString base = QString::fromLatin1(apiPrefix) + "/me";
    router.add(Router::Method::Get, base,
               [&context](const ApiRequest& r) { return profile(r, context); });
    router.add(Router::Method::Get, base + "/servers",
               [&context](const ApiRequest& r) { return servers(r, context); });
    router.add(Router::Method::Get, base + "/keys",
               [&context](const ApiRequest& r) { return keys(r, context); });
    router.add(Router::Method::Put, base + "/keys/{}/{}",
               [&context](const ApiRequest& r) { return provisionKey(r, context); });
}
