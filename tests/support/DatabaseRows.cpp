#include "DatabaseRows.h"

#include "hostdb/HostServerDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace DatabaseRows {
namespace {

void bind(Query &query, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
}

QStringList engineRows(const QSqlDatabase &connection, const QString &sql)
{
    QSqlQuery query(connection);
    query.setForwardOnly(true);
    if (!query.exec(sql))
        return {};
    QStringList result;
    while (query.next()) {
        QStringList columns;
        for (int column = 0; column < query.record().count(); ++column)
            columns.append(query.value(column).toString());
        result.append(columns.join(u'\t'));
    }
    return result;
}

// The host schema's tables; the embedded engine's list leaves its sequences out, as the
// server's holds none.
QStringList tablesOf(const QSqlDatabase &connection)
{
    if (connection.driverName() == QLatin1String("QSQLITE"))
        return HostServerDatabase::embeddedTables(connection);
    return engineRows(connection,
                      QStringLiteral("SELECT table_schema || '.' || table_name FROM "
                                     "information_schema.tables WHERE table_type = 'BASE TABLE' "
                                     "AND table_schema NOT IN ('pg_catalog', 'information_schema')"));
}

} // namespace

void exec(Database &db, const QString &sql, const QVariantMap &params)
{
    Query query(db);
    query.setSql(sql);
    bind(query, params);
    query.exec();
}

QVariant value(Database &db, const QString &sql, const QVariantMap &params)
{
    Query query(db);
    query.setSql(sql);
    bind(query, params);
    query.open();
    return query.eof() ? QVariant() : query.fields().first().value();
}

QStringList rows(Database &db, const QString &sql, const QVariantMap &params)
{
    Query query(db);
    query.setSql(sql);
    bind(query, params);
    query.open();
    QStringList result;
    for (; !query.eof(); query.next()) {
        QStringList columns;
        for (const Field &field : query.fields())
            columns.append(field.asString());
        result.append(columns.join(u'\t'));
    }
    return result;
}

QMap<QString, QStringList> everyTable(Database &db)
{
    const QSqlDatabase connection = db.connection();
    QMap<QString, QStringList> tables;
    for (const QString &table : tablesOf(connection)) {
        QStringList rows = engineRows(connection, QStringLiteral("SELECT * FROM %1").arg(table));
        rows.sort();
        tables.insert(table, rows);
    }
    return tables;
}

} // namespace DatabaseRows
