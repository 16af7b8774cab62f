#pragma once

#include "servers/server.h"

#include <QList>

#include <optional>

class Database;

// The servers table.
class ServerCatalogue {
public:
    explicit ServerCatalogue(Database& db) : _db(db) {}

    // Listed servers in catalogue order, only those speaking `protocol` when one is given.
    QList<Server> listed(const QString& protocol = {});
    std::optional<Server> byCode(const QString& code);
    void upsert(const Server& server);

private:
    Database& _db;
};
