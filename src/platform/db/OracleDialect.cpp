#include "platform/db/OracleDialect.h"

#include "platform/db/SqlLexer.h"

#include <QSqlField>
#include <QSqlQuery>
#include <QSqlRecord>

QList<EngineStatement> OracleDialect::translate(const QString &oracleSql) const
{
    return {EngineStatement{oracleSql, sqlParameterNames(tokenizeSql(oracleSql)), false}};
}

QVariant OracleDialect::toEngine(const QVariant &value) const { return value; }

QList<EngineColumn> OracleDialect::columns(const QSqlQuery &query, const QString &) const
{
    QList<EngineColumn> result;
    const QSqlRecord record = query.record();
    for (int i = 0; i < record.count(); ++i) {
        const QSqlField field = record.field(i);
        FieldType type = FieldType::String;
        switch (field.metaType().id()) {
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
        result.append({field.name(), type, type == FieldType::String ? std::max(0, field.length()) : 0});
    }
    return result;
}

QVariant OracleDialect::fromEngine(const QVariant &value, FieldType type) const
{
    if (value.isNull())
        return {};
    if (type == FieldType::Float)
        return value.toDouble();
    return value;
}
