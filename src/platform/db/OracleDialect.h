#pragma once

#include "platform/db/SqlDialect.h"

// The host's own engine: statements and values pass through as written.
class OracleDialect : public SqlDialect
{
public:
    QList<EngineStatement> translate(const QString &oracleSql) const override;
    QVariant toEngine(const QVariant &value) const override;
    QList<EngineColumn> columns(const QSqlQuery &query, const QString &engineSql) const override;
    QVariant fromEngine(const QVariant &value, FieldType type) const override;
};
