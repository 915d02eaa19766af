#include "platform/db/OracleDialect.h"

#include "platform/db/SqlLexer.h"

#include <QSqlQuery>
#include <QSqlRecord>

QList<EngineStatement> OracleDialect::translate(const QString &oracleSql) const
{
    return {EngineStatement{oracleSql, sqlParameterNames(tokenizeSql(oracleSql)), false}};
}

QVariant OracleDialect::toEngine(const QVariant &value) const { return value; }

QList<EngineColumn> OracleDialect::columns(const QSqlQuery &query, const QString &) const
{
    return driverTypedColumns(query.record());
}

QVariant OracleDialect::fromEngine(const QVariant &value, FieldType type) const
{
    if (value.isNull())
        return {};
    if (type == FieldType::Float)
        return value.toDouble();
    return value;
}
