#include "framework/SortClause.h"

#include "platform/db/Dataset.h"

#include <QApplication>

namespace SortClause {

namespace {
const QString whereMarker = QStringLiteral("/* Clausula WHERE */");
const QString orderByMarker = QStringLiteral("/* Clausula ORDER BY */");
} // namespace

void apply(QStringList &sql, const QString &fieldName, const QString &direction)
{
    const bool hasWhereMarker = sql.join(u'\n').contains(whereMarker);
    qsizetype orderBy = -1;
    for (qsizetype i = 0; i < sql.size(); ++i)
        if (sql[i].contains(orderByMarker))
            orderBy = i;
    if (orderBy > 0)
        sql.erase(sql.begin() + orderBy, sql.end());
    if (!hasWhereMarker)
        sql.append(whereMarker);
    sql.append(orderByMarker);
    QString quotedName = fieldName;
    quotedName.replace(u'"', QLatin1String("\"\""));
    QString line = QStringLiteral("ORDER BY \"%1\"").arg(quotedName);
    if (!direction.isEmpty())
        line += u' ' + direction;
    sql.append(line);
}

void resort(Dataset &query, const QString &fieldName, const QString &direction)
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    struct RestoreCursor
    {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restore;
    apply(query.sql(), fieldName, direction);
    query.open();
}

} // namespace SortClause
