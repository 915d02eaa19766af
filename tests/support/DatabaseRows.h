#pragma once

#include <QMap>
#include <QStringList>
#include <QVariantMap>

class Database;

// Oracle SQL run through the module's dialect layer on a test's connection, whatever its
// engine, with the parameters bound by name.
namespace DatabaseRows {

void exec(Database &db, const QString &sql, const QVariantMap &params = {});
// The first column of the first row, or an invalid QVariant without rows.
QVariant value(Database &db, const QString &sql, const QVariantMap &params = {});
// Every row, each as its columns' texts joined by tabs.
QStringList rows(Database &db, const QString &sql, const QVariantMap &params = {});
// Every row of every table of the host's schemas, by `schema.table`, for telling whether an
// action left the database as it found it. Sequences are left out: a number once drawn is
// gone, stored or not, as in Oracle.
QMap<QString, QStringList> everyTable(Database &db);

} // namespace DatabaseRows
