#pragma once

#include <QSqlDatabase>
#include <QString>

// How the host connects: the embedded database (default) or an Oracle server.
struct ConnectionSettings
{
    QString driver = QStringLiteral("QSQLITE"); // QSQLITE, QOCI or QODBC
    QString database;                           // embedded: a folder; Oracle: the TNS alias
    QString user = QStringLiteral("OPERADOR");
};

// The host's own session, prepared as the ERP prepares it before handing it to a module.
namespace HostSession {

// Opens the session; an embedded database must exist (init-db creates one).
QSqlDatabase open(const QString &connectionName, const ConnectionSettings &settings);
// Makes `company` the session's current company.
void setCompany(const QSqlDatabase &db, double company);
// Writes the "*BDE*" rows the module reads at DBSync.
void writeParameters(const QSqlDatabase &db, const ConnectionSettings &settings, int language, double company);

QString defaultDatabaseFolder();

} // namespace HostSession
