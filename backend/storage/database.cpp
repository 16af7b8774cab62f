/*
 * Opens one SQLite or PostgreSQL connection, creates the tables that are not there yet and runs
 * statements on it. The constructor picks the dialect from the address, opens and configures the
 * connection, and then builds the schema through the same exec that callers use. Failed statements
 * surface as DatabaseError, except in setting and rollback, which do not throw. Transaction drives
 * begin, commit and rollback, so a block that is left early is undone.
 */
#include "storage/database.h"

#include <QFile>
#include <QFileInfo>
#include <QLoggingCategory>
#include <QSqlError>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>

Q_LOGGING_CATEGORY(lcDatabase, "Database")

namespace {
// "{id}" stands for each dialect's own auto-numbered key; times are seconds since the epoch.
const char* const schemaStatements[] = {
    R"(CREATE TABLE IF NOT EXISTS settings(
        name TEXT PRIMARY KEY, value TEXT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS users(
        id {id},
        username TEXT NOT NULL,
        password_hash TEXT NOT NULL,
        first_name TEXT NOT NULL DEFAULT '',
        last_name TEXT NOT NULL DEFAULT '',
        phone_number TEXT,
        phone_digits TEXT UNIQUE,
        telegram_id TEXT UNIQUE,
        is_active INTEGER NOT NULL DEFAULT 1,
        tier TEXT NOT NULL DEFAULT 'free',
        premium_until BIGINT,
        expires_at BIGINT,
        preferred_protocol TEXT,
        created_at BIGINT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS sessions(
        id {id},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        created_at BIGINT NOT NULL))",
    R"(CREATE TABLE IF NOT EXISTS tokens(
        hash TEXT PRIMARY KEY,
        session_id BIGINT NOT NULL REFERENCES sessions(id) ON DELETE CASCADE,
        kind TEXT NOT NULL CHECK(kind IN ('access', 'refresh')),
        expires_at BIGINT NOT NULL,
        used_at BIGINT))",
    R"(CREATE INDEX IF NOT EXISTS tokens_by_session ON tokens(session_id))",
    R"(CREATE INDEX IF NOT EXISTS sessions_by_user ON sessions(user_id))",
    R"(CREATE TABLE IF NOT EXISTS register_keys(
        hash TEXT PRIMARY KEY,
        telegram_id TEXT NOT NULL,
        first_name TEXT NOT NULL DEFAULT '',
        last_name TEXT NOT NULL DEFAULT '',
        created_at BIGINT NOT NULL,
        expires_at BIGINT NOT NULL,
        used_at BIGINT))",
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
        id {id},
        user_id BIGINT NOT NULL REFERENCES users(id) ON DELETE CASCADE,
        server_code TEXT NOT NULL REFERENCES servers(code) ON DELETE CASCADE,
        public_key TEXT NOT NULL UNIQUE,
        private_key TEXT NOT NULL,
        preshared_key TEXT NOT NULL,
        address TEXT NOT NULL UNIQUE,
        created_at BIGINT NOT NULL,
        expires_at BIGINT,
        UNIQUE(user_id, server_code)))",
    // User names are unique and looked up without regard to letter case.
    R"(CREATE UNIQUE INDEX IF NOT EXISTS users_by_name ON users(lower(username)))",
};

// Creates the file with owner-only access before SQLite opens it; SQLite gives its journal
// the same mode.
void createPrivateFile(const QString& path) {
    // An existing file is tightened and kept as it is; only a missing one is created here.
    QFile file(path);
    if (file.exists()) {
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ReadOther | QFileDevice::WriteOther;
        // The warning appears when group or others hold read or write permission; the mode is then
        // set to owner read and write in either case.
        if (file.permissions() & others)
            qCWarning(lcDatabase).noquote()
                << "⚠️ database file is readable by others; restricting it:" << path;
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        return;
    }
    // NewOnly makes the open fail if the file has appeared since the exists() check, so a file
    // made by another process is not taken over.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly))
        throw DatabaseError("cannot create database file " + path.toStdString() + ": " +
                            file.errorString().toStdString());
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}
} // namespace

// Qt keeps connections in a global registry by name; a random name stops two Database objects from
// replacing each other's entry.
Database::Database(const QString& location)
    : _connectionName(QUuid::createUuid().toString(QUuid::WithoutBraces)) {
    const QUrl url(location);
    // Both spellings of the PostgreSQL scheme are accepted. Anything else, including text that is
    // no URL at all, is taken as an SQLite path.
    if (url.scheme() == u"postgresql" || url.scheme() == u"postgres")
        _openPostgresql(url);
    else
        _openSqlite(location);
    _createSchema();
}

void Database::_openSqlite(const QString& path) {
    _dialect = Dialect::Sqlite;
    // This has to come before open(), which would otherwise create a missing file with the
    // process's default mode.
    createPrivateFile(path);
    _db = QSqlDatabase::addDatabase("QSQLITE", _connectionName);
    _db.setDatabaseName(path);
    if (!_db.open())
        throw DatabaseError("cannot open database: " + _db.lastError().text().toStdString());
    exec("PRAGMA foreign_keys = ON");
    // Wait up to 5000 ms for another process's lock before a statement fails as busy.
    exec("PRAGMA busy_timeout = 5000");
    // Readers (a backup, sqlite3 at the console) never block the server's writes, nor it them.
    exec("PRAGMA journal_mode = WAL");
    // With WAL, NORMAL may lose the latest commits in a power failure but does not corrupt the
    // file.
    exec("PRAGMA synchronous = NORMAL");
    qCInfo(lcDatabase).noquote() << "✅ opened" << QFileInfo(path).absoluteFilePath();
}

// postgresql://user@host:port/database, or ...@/database?host=/socket/folder. The password never
// travels on the command line: libpq reads it from PGPASSWORD or ~/.pgpass.
void Database::_openPostgresql(const QUrl& url) {
    _dialect = Dialect::Postgresql;
    if (!QSqlDatabase::isDriverAvailable("QPSQL"))
        throw DatabaseError("the PostgreSQL driver QPSQL is not installed (libqt6sql6-psql)");
    if (!url.password().isEmpty())
        throw DatabaseError("a postgresql:// address must not hold a password; use PGPASSWORD "
                            "or ~/.pgpass");
    // The URL path starts with a slash: "/vpn" gives "vpn". A further slash, as in "/a/b", is
    // refused below, and so is an empty name.
    const QString name = url.path().mid(1);
    if (!url.isValid() || name.isEmpty() || name.contains(u'/'))
        throw DatabaseError("--database needs postgresql://[user@][host][:port]/database");
    _db = QSqlDatabase::addDatabase("QPSQL", _connectionName);
    _db.setDatabaseName(name);
    const QUrlQuery query(url);
    // The host in the query wins over the one before the path, because a socket folder contains
    // slashes and cannot stand in the authority part.
    const QString host = query.hasQueryItem("host") ? query.queryItemValue("host") : url.host();
    if (!host.isEmpty())
        _db.setHostName(host);
    // port() is -1 when the address names none; the driver's default then applies, as it does for
    // an absent host or user.
    if (url.port() > 0)
        _db.setPort(url.port());
    if (!url.userName().isEmpty())
        _db.setUserName(url.userName());
    if (!_db.open())
        throw DatabaseError("cannot open database: " + _db.lastError().text().toStdString());
    exec("SET client_min_messages = WARNING");
    qCInfo(lcDatabase).noquote() << "✅ opened PostgreSQL database" << name;
}

Database::~Database() {
    _db.close();
    // removeDatabase expects that no QSqlDatabase copy still uses the connection, so the member is
    // emptied first. Queries returned by exec should be gone by then as well.
    _db = QSqlDatabase();
    QSqlDatabase::removeDatabase(_connectionName);
}

// Runs on every start. IF NOT EXISTS leaves present tables untouched, so a column added to a
// CREATE TABLE above does not reach an existing database.
void Database::_createSchema() {
    // Both dialects can roll back CREATE statements, so a failure midway leaves no half-built
    // schema.
    Transaction transaction(*this);
    const QString id = _dialect == Dialect::Sqlite
                           ? QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT")
                           : QStringLiteral("BIGINT GENERATED BY DEFAULT AS IDENTITY PRIMARY KEY");
    // "id {id}" becomes "id INTEGER PRIMARY KEY AUTOINCREMENT" on SQLite; statements without the
    // mark pass unchanged. Tables come before those that reference them, which PostgreSQL
    // requires.
    for (const char* statement : schemaStatements)
        exec(QString::fromUtf8(statement).replace(QLatin1String("{id}"), id));
    transaction.commit();
}

QSqlQuery Database::exec(const QString& sql, const QVariantList& bindings) {
    QSqlQuery query(_db);
    // Statements without values run as they are: PostgreSQL prepares only queries and changes
    // of rows, not schema statements or settings.
    if (bindings.isEmpty()) {
        if (!query.exec(sql))
            throw DatabaseError("statement failed: " + query.lastError().text().toStdString());
        return query;
    }
    if (!query.prepare(sql))
        throw DatabaseError("prepare failed: " + query.lastError().text().toStdString());
    // Values bind in list order, one for each "?". Without the conversion below, an unset
    // Server::location would arrive as NULL and violate its NOT NULL column.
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

// The statement must have no RETURNING clause or closing semicolon of its own, since the clause is
// appended as text.
qint64 Database::insert(const QString& sql, const QVariantList& bindings) {
    QSqlQuery query = exec(sql + " RETURNING id", bindings);
    // No row comes back if the statement inserted nothing, for example through ON CONFLICT DO
    // NOTHING.
    if (!query.next())
        throw DatabaseError("insert gave no id");
    return query.value(0).toLongLong();
}

// Does not go through exec, which is not const and throws. An unknown name and a failed read both
// give a null string.
QString Database::setting(const QString& name) const {
    QSqlQuery query(_db);
    query.prepare("SELECT value FROM settings WHERE name = ?");
    query.addBindValue(name);
    if (query.exec() && query.next())
        return query.value(0).toString();
    return {};
}

// The name is the primary key, so a second call overwrites the value. A null value is stored as
// empty text by exec.
void Database::setSetting(const QString& name, const QString& value) {
    exec("INSERT INTO settings(name, value) VALUES(?, ?) "
         "ON CONFLICT(name) DO UPDATE SET value = excluded.value",
         {name, value});
}

// Transactions do not nest: on SQLite a second begin fails and throws.
void Database::begin() {
    if (!_db.transaction())
        throw DatabaseError("begin failed: " + _db.lastError().text().toStdString());
}

// When this throws, Transaction has not yet set _done, so its destructor still rolls back.
void Database::commit() {
    if (!_db.commit())
        throw DatabaseError("commit failed: " + _db.lastError().text().toStdString());
}

// Failure is not reported, because this runs in Transaction's destructor, where an exception would
// end the program.
void Database::rollback() {
    _db.rollback();
}
