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

class QUrl;

// The backend's store: an SQLite file, or a PostgreSQL database for larger deployments. Every
// statement is written in the SQL both understand. An SQLite file is created readable by its
// owner only: it holds password hashes, token hashes and the WireGuard keys handed to clients.
// One connection, used from the server's thread only.
class Database {
public:
    enum class Dialect { Sqlite, Postgresql };

    // A file path, or postgresql://[user@][host][:port]/database (?host=/socket/folder).
    explicit Database(const QString& location); // throws DatabaseError
    ~Database();
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    // Runs one statement with positional bindings; throws DatabaseError on failure. Values only
    // ever reach SQL through bindings.
    QSqlQuery exec(const QString& sql, const QVariantList& bindings = {});
    // Runs an INSERT into a table with an auto-numbered id and gives the new row's id.
    qint64 insert(const QString& sql, const QVariantList& bindings = {});
    Dialect dialect() const { return _dialect; }

    QString setting(const QString& name) const;
    void setSetting(const QString& name, const QString& value);

    void begin();
    void commit();
    void rollback();

private:
    void _openSqlite(const QString& path);
    void _openPostgresql(const QUrl& url);
    void _createSchema();

    Dialect _dialect = Dialect::Sqlite;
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
