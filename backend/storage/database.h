#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QVariantList>

#include <stdexcept>

class DatabaseError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The SQLite store of the backend. The file is created readable by its owner only: it holds
// password hashes, token hashes and the WireGuard keys handed to clients.
class Database {
public:
    explicit Database(const QString& path); // throws DatabaseError
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one statement with positional bindings; throws DatabaseError on failure. Values only
    // ever reach SQL through bindings.
    QSqlQuery exec(const QString& sql, const QVariantList& bindings = {});

    QString setting(const QString& name) const;
    void setSetting(const QString& name, const QString& value);

    void begin();
    void commit();
    void rollback();

private:
    void _createSchema();

    QString _connectionName;
    QSqlDatabase _db;
};

// Rolls back unless commit() was reached.
class Transaction {
public:
    explicit Transaction(Database& db) : _db(db) { _db.begin(); }
    ~Transaction() {
        if (!_done)
            _db.rollback();
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        _db.commit();
        _done = true;
    }

private:
    Database& _db;
    bool _done = false;
};
