#include "platform/db/SqlDialect.h"

#include "platform/db/OracleDialect.h"
#include "platform/db/RowStore.h"
#include "platform/db/SqliteDialect.h"

#include <QSqlQuery>
#include <QSqlRecord>

std::unique_ptr<SqlDialect> SqlDialect::forConnection(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QSQLITE"))
        return SqliteDialect::attach(db);
    return std::make_unique<OracleDialect>();
}

void SqlDialect::readRows(QSqlQuery &cursor, RowStore &rows) const
{
    const int columns = cursor.record().count();
    while (cursor.next()) {
        for (int i = 0; i < columns; ++i)
            rows.addValue(cursor.value(i));
        rows.endRow();
    }
}
