#include "SqlDialect.h"

#include "OracleDialect.h"
#include "SqliteDialect.h"

std::unique_ptr<SqlDialect> SqlDialect::forConnection(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QSQLITE"))
        return SqliteDialect::attach(db);
    return std::make_unique<OracleDialect>();
}
