#pragma once

#include <QSqlDatabase>

// The host schema's stored routines, as functions of the embedded engine. Each is named
// after its Oracle routine through SqliteDialect::routineFunctionName, so the module's
// Oracle text (`KELTA.PKG_KELTA.GET_EMPRESA`) reaches it unchanged. Installed on every
// connection the host opens; the session state (current company, inconsistencies of the
// last failed accounting) belongs to the connection, as an Oracle package's state belongs
// to its session, and survives rollbacks.
namespace HostRoutines {

void installOn(const QSqlDatabase &db);

// Salted hash under which a role password is stored.
QString passwordHash(const QString &salt, const QString &password);

} // namespace HostRoutines
