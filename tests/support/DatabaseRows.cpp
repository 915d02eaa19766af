#include "DatabaseRows.h"

#include "platform/db/Query.h"

namespace DatabaseRows {
namespace {

void bind(Query &query, const QVariantMap &params)
{
    for (auto it = params.cbegin(); it != params.cend(); ++it)
        query.setParam(it.key(), it.value());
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

} // namespace DatabaseRows
