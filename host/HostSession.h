#pragma once

#include <QSqlDatabase>
#include <QString>

// How the host connects: the embedded database (default), a PostgreSQL or an Oracle server.
struct ConnectionSettings
{
    QString driver = QStringLiteral("QSQLITE"); // QSQLITE, QPSQL, QOCI or QODBC
    QString database; // embedded: a folder; PostgreSQL: HOST[:PORT]/DATABASE; Oracle: the TNS alias
    QString user = QStringLiteral("OPERADOR");
};

// The host's own session, prepared as the ERP prepares it before handing it to a module.
namespace HostSession {

// Opens the session; an embedded database must exist and a PostgreSQL database must hold the
// host schema (init-db creates either).
QSqlDatabase open(const QString &connectionName, const ConnectionSettings &settings);
// Makes `company` the session's current company and writes the "*BDE*" rows the module
// reads at DBSync.
void prepareForModule(const QSqlDatabase &db, const ConnectionSettings &settings, int language, double company);

QString defaultDatabaseFolder();

} // namespace HostSession
