#include "platform/db/SqlDialect.h"

#include "platform/db/OracleDialect.h"
#include "platform/db/SqliteDialect.h"

std::unique_ptr<SqlDialect> SqlDialect::forConnection(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QSQLITE"))
        return SqliteDialect::attach(db);
    return std::make_unique<OracleDialect>();
}
