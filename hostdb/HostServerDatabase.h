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

} // namespace HostServerDatabase
