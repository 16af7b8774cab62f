#pragma once

#include <QString>

// A private PostgreSQL server for the tests of one process: initdb into a temporary folder,
// listening only on a Unix socket there, trusted local access for the role "zelmora". Started
// on first use, stopped and removed when the process exits (a child of the test process that
// also ends when the test crashes). Under root the server runs as the "postgres" system user
// (PostgreSQL refuses to run as root).
namespace TestPostgresql {
// A fresh, empty database and the postgresql:// address the backend takes for it; empty with
// `error` filled when no server could be started.
QString createDatabase(QString& error);
} // namespace TestPostgresql
