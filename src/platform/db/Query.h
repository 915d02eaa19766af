#pragma once

#include "platform/db/Field.h"
#include "platform/db/ParameterList.h"
#include "platform/db/RowStore.h"

#include <QList>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <memory>

class Database;

// Which parameters an engine statement binds, and how (see EngineStatement).
struct EngineStatementParameters
{
    QStringList names;
    bool positional = false;
    QVariantMap boundValues;
};

// One statement on the module's database, held as lines so that filters, sorting and lookups
// can rewrite the lines after their marker comments. Parameters are bound by name, compared
// without case; a name used several times takes one value. Text typed by a user reaches the
// engine only as a parameter value, never as statement text.
//
//   Query q(db);
//   q.setSql({"select RAZAO_SOCIAL NOME from KELTA_FIS.EMPRESA", "WHERE Codigo_Empresa=:empresa"});
//   q.setParam("empresa", 1.0);
//   q.open();
//   while (!q.eof()) { use(q.field("NOME").asString()); q.next(); }
//
// A failing statement throws DatabaseError with the engine's own text.
class Query
{
public:
    explicit Query(Database &db);
    ~Query();
    Query(const Query &) = delete;
    Query &operator=(const Query &) = delete;

    Database &database() const { return m_db; }

    QStringList &sql() { return m_sql; }
    const QStringList &sql() const { return m_sql; }
    void setSql(const QStringList &lines) { m_sql = lines; }
    void setSql(const QString &text) { m_sql = text.split(u'\n'); }
    QString text() const { return m_sql.join(u'\n'); }

    void setParam(const QString &name, const QVariant &value) { m_params.set(name, value); }
    QVariant param(const QString &name) const { return m_params.value(name); }
    void clearParams() { m_params.clear(); }

    // Runs a statement that returns rows, reads every one of them and stands on the first.
    // No cursor stays open on the engine: on the embedded engine an open one would hold its
    // read lock, and another terminal could not commit until this one wrote, nor this one
    // write until the other committed.
    void open();
    // Hands over every row read, the values as the engine holds them (see
    // SqlDialect::fromEngine), for a reader that converts only the values it uses; the query
    // then stands at its end.
    RowStore takeRows();
    // Runs a statement (or a BEGIN ... END; block) that returns no rows. Run again, for one
    // row after another, it takes the statement the connection keeps prepared.
    void exec();
    // Translates the statement for the engine ahead of its first run, while nothing waits
    // for it: the connection's dialect keeps the translation for every later run.
    void translateAhead();
    void close();

    bool isOpen() const { return m_open; }
    bool eof() const { return m_eof; }
    void next();
    int rowsAffected() const { return m_rowsAffected; }

    const QList<Field> &fields() const { return m_fields; }
    Field *findField(const QString &name);
    // Throws DatabaseError when the statement has no such column.
    Field &field(const QString &name);

private:
    void run(bool returnsRows);
    // The connection's cursor prepared for the text, or a new one prepared for it.
    std::unique_ptr<QSqlQuery> preparedCursor(const QString &engineText);
    // Gives `cursor` to the connection for the next run of `engineText`, its run ended.
    void keepForNextRun(const QString &engineText, std::unique_ptr<QSqlQuery> cursor);
    void bind(QSqlQuery &cursor, const EngineStatementParameters &parameters) const;
    // Throws the cursor's error when a row failed to read.
    void readAllRows(QSqlQuery &cursor);
    void clearFieldValues();

    Database &m_db;
    QStringList m_sql;
    ParameterList m_params;
    QList<Field> m_fields;
    RowStore m_rows;
    // The row the fields hold.
    int m_row = -1;
    bool m_open = false;
    bool m_eof = true;
    int m_rowsAffected = 0;
};
