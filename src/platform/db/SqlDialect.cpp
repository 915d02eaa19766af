/*
 * Chooses the dialect for a connection from its driver's name and holds the behaviour that
 * dialects share. That covers remembering translated statements, copying a cursor's rows into a
 * RowStore, and mapping driver types to field types.
 */
#include "platform/db/SqlDialect.h"

#include "platform/db/OracleDialect.h"
#include "platform/db/OracleRewrites.h"
#include "platform/db/PostgresDialect.h"
#include "platform/db/RowStore.h"
#include "platform/db/SqliteDialect.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

std::unique_ptr<SqlDialect> SqlDialect::forConnection(const QSqlDatabase &db)
{
    if (db.driverName() == QLatin1String("QSQLITE"))
        return SqliteDialect::attach(db);
    if (db.driverName() == QLatin1String("QPSQL"))
        return PostgresDialect::attach(db);
    // Any driver other than the two above gets the Oracle dialect.
    return std::make_unique<OracleDialect>();
}

namespace {

constexpr qsizetype maxTranslations = 2000;

} // namespace

QList<EngineStatement>
SqlDialect::translateOnce(const QString &oracleSql,
                          const std::function<EngineStatement(SqlTokens)> &translateStatement) const
{
    // The key is the exact text, so a change of case or spacing alone is translated anew.
    const auto translated = m_translations.constFind(oracleSql);
    if (translated != m_translations.constEnd())
        return *translated;
    QList<EngineStatement> statements;
    for (const SqlTokens &statement : OracleRewrites::splitBlock(tokenizeSql(oracleSql)))
        statements.append(translateStatement(statement));
    // The texts are the code's own with their marker lines rewritten, a bounded set; the
    // remembered ones are still never let grow without limit.
    if (m_translations.size() >= maxTranslations)
        m_translations.clear();
    // Stored only once every statement is translated: if a translation throws, no partial list is
    // remembered.
    m_translations.insert(oracleSql, statements);
    return statements;
}

bool SqlDialect::letRowsGo(QSqlQuery &cursor) const
{
    // Frees the result but leaves the statement prepared, so the cursor can be executed again.
    cursor.finish();
    return true;
}

void SqlDialect::readRows(QSqlQuery &cursor, RowStore &rows) const
{
    const int columns = cursor.record().count();
    // next() is false at the end and on a failure alike; the caller tells them apart by the
    // cursor's last error.
    while (cursor.next()) {
        for (int i = 0; i < columns; ++i)
            rows.addValue(cursor.value(i));
        rows.endRow();
    }
}

QVariant SqlDialect::oracleScalar(const QVariant &value)
{
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString:
        // Only a text of length zero becomes NULL; one made of spaces passes unchanged.
        return value.toString().isEmpty() ? QVariant() : value;
    default:
        return value;
    }
}

EngineColumn SqlDialect::driverTypedColumn(const QString &name, QMetaType driverType, int length)
{
    // Types not listed below, booleans among them, stay text.
    FieldType type = FieldType::String;
    switch (driverType.id()) {
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        type = FieldType::DateTime;
        break;
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        type = FieldType::Float;
        break;
    case QMetaType::QByteArray:
        type = FieldType::Blob;
        break;
    default:
        break;
    }
    // A driver that does not know the length reports a negative one, which becomes 0.
    return {name, type, type == FieldType::String ? std::max(0, length) : 0};
}

QList<EngineColumn> SqlDialect::driverTypedColumns(const QSqlRecord &record)
{
    QList<EngineColumn> result;
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        result.append(driverTypedColumn(field.name(), field.metaType(), field.length()));
    }
    return result;
}
