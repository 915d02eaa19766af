#pragma once

#include "hostdb/HostDatabase.h"

#include <QSqlDatabase>
#include <QString>

// The host schema on a PostgreSQL server: everything the embedded database holds (tables,
// views, sequences, the host's routines and rules, the role password and the demo data), made
// from the same scripts, and the session each connection prepares when it opens.
namespace HostServerDatabase {

// Where a server is: "HOST[:PORT]/DATABASE", HOST a name, an address or the folder of the
// server's Unix socket.
struct Address
{
    QString host;
    int port = -1;
    QString database;
};
// Throws std::invalid_argument when `text` has no database name.
Address parseAddress(const QString &text);

// Connects to the server as `user`, the password taken from KELTA_DB_PASSWORD (which must
// be set; empty for a server that asks none). Throws DatabaseError with the server's reason.
QSqlDatabase connect(const QString &connectionName, const Address &address, const QString &user);

// Does the database already hold the host schema?
bool isInitialised(const QSqlDatabase &db);

// Creates the host schema in the server database `db`, in one transaction: all of it or,
// on failure, nothing. Throws DatabaseError if it is there already.
void create(const QSqlDatabase &db, const HostDatabase::CreateOptions &options);

// The connection's own state and session tables, created when it opens.
void prepareSession(const QSqlDatabase &db);

// Connects as `connect` does to a database that holds the host schema and prepares the
// session, as the host does before it hands the connection to a module. Throws DatabaseError
// saying how to create the schema when the database holds none.
QSqlDatabase openSession(const QString &connectionName, const Address &address, const QString &user);

// What moves from an embedded database to a server's: its tables as `schema.table`, in
// creation order (the embedded engine's own rows of sequences left out); each table's
// columns with their declared types (a DATE holds day numbers there, the server's dates
// here); the statements that make the server's sequences draw on from where the embedded
// ones stand.
struct EmbeddedColumn
{
    QString name;
    QString type; // in upper case, without its length
    bool isDate() const { return type == QLatin1String("DATE"); }
    bool isBlob() const { return type == QLatin1String("BLOB"); }
};
QStringList embeddedTables(const QSqlDatabase &embedded);
QList<EmbeddedColumn> embeddedColumns(const QSqlDatabase &embedded, const QString &table);
QStringList sequenceRestarts(const QSqlDatabase &embedded);

} // namespace HostServerDatabase
