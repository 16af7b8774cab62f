/*
 * Fetches the server catalogue with one GET, turns the JSON list into ServerInfo values, logs them
 * and returns them. The protocol constant serves both as the query filter and in the log line.
 * Nothing is cached, so each call asks the backend again.
 */
#include "services/server_service.h"

#include "constants.h"

#include <QJsonArray>
#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcServerService, "ServerService")

namespace {

QString boolText(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

QList<ServerInfo> parseCatalogue(const ApiResponse& response) {
    QList<ServerInfo> servers;
    // Non-object elements are dropped, so [{...}, null, 5] gives at most one server. An exception
    // from fromJson is not caught and fails the whole list.
    for (const QJsonValue& entry : response.dataAsList()) {
        if (entry.isObject())
            servers.append(ServerInfo::fromJson(entry.toObject()));
    }
    return servers;
}

void logCatalogue(const QList<ServerInfo>& servers) {
    QString lines =
        QStringLiteral("✅ %1 servers for %2").arg(servers.size()).arg(ServerService::protocol);
    for (const ServerInfo& server : servers) {
        // All nine values go into one arg() call, which substitutes in a single pass; with chained
        // calls a "%1" inside a server's name or description would be taken for a placeholder.
        lines +=
            QStringLiteral("\n   %1 %2 | name=%3 | location=%4 (%5) | free=%6 | wg=%7 ovpn=%8 "
                           "| \"%9\"")
                .arg(server.flag(), server.code, server.name, server.location, server.countryCode,
                     boolText(server.isFree), boolText(server.supportsWireguard),
                     boolText(server.supportsOpenvpn), server.description);
    }
    qCInfo(lcServerService).noquote() << lines;
}

QueryParameters catalogueQuery() {
    return {{QStringLiteral("protocol"), ServerService::protocol}};
}

} // namespace

ServerService::ServerService(std::shared_ptr<ApiClient> apiClient)
    : _apiClient(std::move(apiClient)) {}

QCoro::Task<QList<ServerInfo>> ServerService::listServers() {
    // The local copy keeps the client alive during the wait, and nothing after it touches the
    // service.
    auto apiClient = _apiClient;
    const ApiResponse response = co_await apiClient->get(ApiConstants::myServers, catalogueQuery());
    QList<ServerInfo> servers = parseCatalogue(response);
    logCatalogue(servers);
    co_return servers;
}
