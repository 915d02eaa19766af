#pragma once

#include <QSqlDatabase>
#include <QStringList>

// The host schema's stored routines, as functions of the embedded engine. Each is named
// after its Oracle routine through SqliteDialect::routineFunctionName, so the module's
// Oracle text (`KELTA.PKG_KELTA.GET_EMPRESA`) reaches it unchanged. Installed on every
// connection the host opens; the session state (current company, inconsistencies of the
// last failed accounting) belongs to the connection, as an Oracle package's state belongs
// to its session, and survives rollbacks.
namespace HostRoutines {

void installOn(const QSqlDatabase &db);

// The same routines as PostgreSQL functions, named by PostgresDialect::routineFunctionName,
// for a server whose host schema exists (pgcrypto in the schema `kelta`).
QStringList serverDefinitions();
// What each server connection creates when it opens, outside any transaction: the
// session's state, which the routines keep there.
QStringList serverSessionStatements();

// The form in which a role password is stored: a slow, salted derivation (PBKDF2-SHA256),
// written as "pbkdf2-sha256$iterations$key in hex" so that the count can grow later.
QString passwordHash(const QString &salt, const QString &password);
bool passwordMatches(const QString &salt, const QString &password, const QString &stored);

constexpr int passwordIterations = 600000;

} // namespace HostRoutines
