/*
 * Maps the servers table to Server values and back. The lookups paste one shared column list into
 * their SELECT and let fromRow read each result by position, while upsert pastes the same list
 * into its INSERT. The list, the indexes in fromRow and the values bound in upsert therefore
 * depend on one common order.
 */
#include "servers/server_catalogue.h"

#include "storage/database.h"

#include <QVariant>

namespace {
// Thirteen names, matching indexes 0 to 12 in fromRow and the thirteen placeholders in upsert; a
// new column goes into all three.
constexpr auto columns = "code, name, location, country_code, description, is_free, "
                         "supports_openvpn, supports_wireguard, is_online, is_listed, "
                         "max_peers, endpoint, sort_order";

Server fromRow(const QSqlQuery& row) {
    Server server;
    server.code = row.value(0).toString();
    server.name = row.value(1).toString();
    server.location = row.value(2).toString();
    server.countryCode = row.value(3).toString();
    server.description = row.value(4).toString();
    server.isFree = row.value(5).toBool();
    server.supportsOpenvpn = row.value(6).toBool();
    server.supportsWireguard = row.value(7).toBool();
    server.online = row.value(8).toBool();
    server.listed = row.value(9).toBool();
    server.maxPeers = row.value(10).toInt();
    server.endpoint = row.value(11).toString();
    server.sortOrder = row.value(12).toInt();
    return server;
}
} // namespace

// A protocol other than these two adds no condition, so it gives the same rows as an empty one.
QList<Server> ServerCatalogue::listed(const QString& protocol) {
    QString sql = QStringLiteral("SELECT %1 FROM servers WHERE is_listed = 1").arg(columns);
    if (protocol == u"wireguard")
        sql += " AND supports_wireguard = 1";
    else if (protocol == u"openvpn")
        sql += " AND supports_openvpn = 1";
    // The code breaks ties between equal sort_order values, which keeps the order stable between
    // calls.
    sql += " ORDER BY sort_order, code";
    QSqlQuery rows = _db.exec(sql);
    QList<Server> servers;
    while (rows.next())
        servers.append(fromRow(rows));
    return servers;
}

// Finds unlisted servers too, so a caller that must hide them checks `listed` itself.
std::optional<Server> ServerCatalogue::byCode(const QString& code) {
    QSqlQuery row =
        _db.exec(QStringLiteral("SELECT %1 FROM servers WHERE code = ?").arg(columns), {code});
    if (!row.next())
        return std::nullopt;
    return fromRow(row);
}

// Updates a known code in place. Deleting and inserting again would cascade into wireguard_keys
// and drop the keys of that server.
void ServerCatalogue::upsert(const Server& s) {
    _db.exec(QStringLiteral("INSERT INTO servers(%1) VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                            "ON CONFLICT(code) DO UPDATE SET name = excluded.name, "
                            "location = excluded.location, country_code = excluded.country_code, "
                            "description = excluded.description, is_free = excluded.is_free, "
                            "supports_openvpn = excluded.supports_openvpn, "
                            "supports_wireguard = excluded.supports_wireguard, "
                            "is_online = excluded.is_online, is_listed = excluded.is_listed, "
                            "max_peers = excluded.max_peers, endpoint = excluded.endpoint, "
                            "sort_order = excluded.sort_order")
                 .arg(columns),
             {s.code, s.name, s.location, s.countryCode, s.description, s.isFree ? 1 : 0,
              s.supportsOpenvpn ? 1 : 0, s.supportsWireguard ? 1 : 0, s.online ? 1 : 0,
              s.listed ? 1 : 0, s.maxPeers, s.endpoint, s.sortOrder});
}
