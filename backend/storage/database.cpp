#include "storage/database.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QUuid>

Q_LOGGING_CATEGORY(lcDatabase, "Database")

namespace {
const char* const kSchema[] = {
    R"(CREATE TABLE IF NOT EXISTS settings(
        name TEXT PRIMARY KEY, value TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS users(
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        username TEXT NOT NULL UNIQUE COLLATE NOCASE,
        password_hash TEXT NOT NULL,
        first_name TEXT NOT NULL DEFAULT '',
        last_name TEXT NOT NULL DEFAULT '',
        phone_number TEXT,
        phone_digits TEXT UNIQUE,
        telegram_id TEXT UNIQUE,
        is_active INTEGER NOT NULL DEFAULT 1,
        tier TEXT NOT NULL DEFAULT 'free',
        premium_until INTEGER,
        expires_at INTEGER,
        preferred_protocol TEXT,
        created_at INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS sessions(
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        created_at INTEGER NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS tokens(
        hash TEXT PRIMARY KEY,
        session_id INTEGER NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
        kind TEXT NOT NULL CHECK(kind IN ('access', 'refresh')),
        expires_at INTEGER NOT NULL,
        used_at INTEGER))",
    R"(CREATE INDEX IF NOT EXISTS tokens_by_session ON tokens(session_id))",
    R"(CREATE TABLE IF NOT EXISTS register_keys(
        hash TEXT PRIMARY KEY,
        telegram_id TEXT NOT NULL,
        first_name TEXT NOT NULL DEFAULT '',
        last_name TEXT NOT NULL DEFAULT '',
        created_at INTEGER NOT NULL,
        expires_at INTEGER NOT NULL,
        used_at INTEGER))",
    R"(CREATE TABLE IF NOT EXISTS servers(
        code TEXT PRIMARY KEY,
        name TEXT NOT NULL,
        location TEXT NOT NULL DEFAULT '',
        country_code TEXT NOT NULL DEFAULT '',
        description TEXT NOT NULL DEFAULT '',
        is_free INTEGER NOT NULL DEFAULT 0,
        supports_openvpn INTEGER NOT NULL DEFAULT 0,
        supports_wireguard INTEGER NOT NULL DEFAULT 1,
        is_online INTEGER NOT NULL DEFAULT 1,
        is_listed INTEGER NOT NULL DEFAULT 1,
        max_peers INTEGER NOT NULL DEFAULT 0,
        endpoint TEXT NOT NULL DEFAULT '',
        sort_order INTEGER NOT NULL DEFAULT 0))",
    R"(CREATE TABLE IF NOT EXISTS wireguard_keys(
        id INTEGER PRIMARY KEY AUTOINCREMENT,
        user_id INTEGER NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        server_code TEXT NOT NULL REFERENCES servers(code) ON DELETE CASCADE,
        public_key TEXT NOT NULL UNIQUE,
        private_key TEXT NOT NULL,
        preshared_key TEXT NOT NULL,
        address TEXT NOT NULL UNIQUE,
        created_at INTEGER NOT NULL,
        expires_at INTEGER,
        UNIQUE(user_id, server_code)))",
};

// Creates the file with owner-only access before SQLite opens it; SQLite gives its journal
// the same mode.
void createPrivateFile(const QString& path) {
    QFile file(path);
    if (file.exists()) {
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther;
        if (file.permissions() & others)
            qCWarning(lcDatabase).noquote()
                << "⚠️ database file is readable by others; restricting it:" << path;
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return;
    }
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw DatabaseError("cannot create database file " + path.toStdString() + ": " +
                            file.errorString().toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

Database::Database(const QString& path)
    : _connectionName(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    createPrivateFile(path);
    _db = QSqlDatabase::addDatabase("QSQLITE", _connectionName);
    _db.setDatabaseName(path);
    if (!_db.open())
        throw DatabaseError("cannot open database: " + _db.lastError().text().toStdString());
    exec("PRAGMA foreign_keys = ON");
    exec("PRAGMA busy_timeout = 2000");
    _createSchema();
    qCInfo(lcDatabase).noquote() << "✅ opened" << QFileInfo(path).absoluteFilePath();
}

Database::~Database() {
    _db.close();
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_connectionName);
}

void Database::_createSchema() {
    Transaction transaction(*this);
    for (const char* statement : kSchema)
        exec(QString::fromUtf8(statement));
    transaction.commit();
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& bindings) {
    QSqlQuery query(_db);
    if (!query.prepare(sql))
        throw DatabaseError("prepare failed: " + query.lastError().text().toStdString());
    for (const QVariant& value : bindings) {
        // A null QString means "no text" here, not SQL NULL; NULL is passed as QVariant().
        if (value.typeId() == QMetaType::QString && value.toString().isNull())
            query.addBindValue(QString::fromLatin1(""));
        else
            query.addBindValue(value);
    }
    if (!query.exec())
        throw DatabaseError("statement failed: " + query.lastError().text().toStdString());
    return query;
}

QString Database::setting(const QString& name) const {
    QSqlQuery query(_db);
    query.prepare("SELECT value FROM settings WHERE name = ?");
    query.addBindValue(name);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return {};
}

void Database::setSetting(const QString& name, const QString& value) {
    exec("INSERT INTO settings(name, value) VALUES(?, ?) "
         "ON CONFLICT(name) DO UPDATE SET value = excluded.value",
         {name, value});
}

void Database::begin() {
    if (!_db.transaction())
        throw DatabaseError("begin failed: " + _db.lastError().text().toStdString());
}

void Database::commit() {
    if (!_db.commit())
        throw DatabaseError("commit failed: " + _db.lastError().text().toStdString());
}

void Database::rollback() {
    _db.rollback();
}
