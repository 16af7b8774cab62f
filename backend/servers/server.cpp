/*
 * Converts a server between its JSON forms: fromSeed() reads a seed entry, fills in defaults and
 * reports problems through error, while toJson() writes the form sent to clients.
 */
#include "servers/server.h"

#include <QRegularExpression>

QJsonObject Server::toJson() const {
    // Endpoint, peer limit, sort order and the listed flag are left out, so clients do not receive
    // them.
    return {{"code", code},
            {"name", name},
            {"location", location},
            {"country_code", countryCode},
            {"description", description},
            {"is_free_server", isFree},
            {"supports_openvpn", supportsOpenvpn},
            {"supports_wireguard", supportsWireguard},
            {"is_online", online}};
}

Server Server::fromSeed(const QJsonObject& object, QString& error) {
    static const QRegularExpression codePattern("^[A-Za-z0-9][A-Za-z0-9_.-]{0,63}$");
    Server server;
    server.code = object.value("code").toString();
    // The code identifies the server, so a bad one ends the reading at once with the other fields
    // still at their defaults. The first character must be a letter or digit: "nl-ams-1" passes,
    // "-ams" does not.
    if (!codePattern.match(server.code).hasMatch()) {
        error = "server code must be 1-64 letters, digits, '.', '_' or '-'";
        return server;
    }
    server.name = object.value("name").toString(server.code);
    server.location = object.value("location").toString();
    server.countryCode = object.value("country_code").toString().toUpper();
    server.description = object.value("description").toString();
    server.isFree = object.value("is_free_server").toBool(false);
    server.supportsOpenvpn = object.value("supports_openvpn").toBool(false);
    server.supportsWireguard = object.value("supports_wireguard").toBool(true);
    server.online = object.value("is_online").toBool(true);
    server.listed = object.value("is_listed").toBool(true);
    // Text or a fraction such as 2.5 falls back to 0, as an absent value does.
    server.maxPeers = object.value("max_peers").toInt(0);
    server.endpoint = object.value("endpoint").toString();
    server.sortOrder = object.value("sort_order").toInt(0);
    // The server is returned even when this fails, so callers must test error, which they pass in
    // empty because success does not clear it.
    if (server.maxPeers < 0)
        error = "max_peers must not be negative";
    return server;
}
