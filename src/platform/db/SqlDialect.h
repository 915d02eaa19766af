#pragma once

#include "platform/db/FieldType.h"
#include "platform/db/SqlLexer.h"

#include <QHash>
#include <QList>
#include <QSqlDatabase>
#include <QStringList>
#include <QVariant>
#include <QVariantMap>

#include <functional>
#include <memory>

class QSqlQuery;
class QSqlRecord;
class RowStore;

// One statement as the engine runs it, with the names of the parameters it binds.
struct EngineStatement
{
    QString text;
    // Positional engines bind `parameters` in this order (a name once per occurrence);
    // named engines bind each name once.
    QStringList parameters;
    bool positional = false;
    // Values the translation took out of the statement's text, by parameter name: they are
    // bound, never sent as text.
    QVariantMap boundValues;
};

struct EngineColumn
{
    QString name;
    FieldType type;
    int size = 0; // declared length of a text column
};

// The module writes every statement in Oracle SQL. A dialect makes that text run on the
// connection's engine and converts values on their way in and out.
class SqlDialect
{
public:
    virtual ~SqlDialect() = default;

    // One Oracle statement (or anonymous block) as the statements the engine runs, in order.
    virtual QList<EngineStatement> translate(const QString &oracleSql) const = 0;
    // A value bound to a parameter, as the engine should receive it.
    virtual QVariant toEngine(const QVariant &value) const = 0;
    // The result columns of an executed query.
    virtual QList<EngineColumn> columns(const QSqlQuery &query, const QString &engineSql) const = 0;
    // A value read from a column of the given type, as the module sees it.
    virtual QVariant fromEngine(const QVariant &value, FieldType type) const = 0;
    // Reads the rows of an executed query that were not read yet into `rows`, each value as
    // the engine holds it (see fromEngine). A row the engine fails on ends the reading with
    // the cursor's last error set, or throws DatabaseError when the dialect reads the engine
    // by itself.
    virtual void readRows(QSqlQuery &cursor, RowStore &rows) const;
    // Ends the last run of `cursor`, kept prepared for its next run; false when its driver
    // would go on holding that run's rows and they are too many to hold.
    virtual bool letRowsGo(QSqlQuery &cursor) const;
    // The statement that opens a transaction where the driver's own would not do; empty for
    // the driver's.
    virtual QString beginTransaction() const { return {}; }
    // May a query's rows be read one by one while other statements run on the connection?
    // Qt's PostgreSQL driver reads a forward-only result from the server row by row, and a
    // statement run meanwhile (a savepoint's release, a lookup inside a loop over rows)
    // discards the rows not read yet.
    virtual bool readsRowsWhileOthersRun() const { return true; }
    // Does a failed statement leave the engine's transaction unusable until it is rolled back?
    // Oracle rolls back the failed statement alone, and the module goes on within the
    // transaction (it reads why an insert failed, for one).
    virtual bool failureEndsTransaction() const { return false; }
    // Does one call run several commands separated by semicolons? A statement's savepoint is
    // then released together with the next one's setting, a round trip less on a server.
    virtual bool runsCommandsTogether() const { return false; }
    // Does the engine choose a statement's plan knowing the values bound to it? The embedded
    // engine plans before it sees them, so a condition that filters for some values only,
    // such as `(:periodo = 0) or (...)`, keeps it from seeking an index on that column.
    virtual bool plansWithBoundValues() const { return true; }

    // The dialect for a connection's driver; prepares the connection when it needs to.
    static std::unique_ptr<SqlDialect> forConnection(const QSqlDatabase &db);

protected:
    // A value as Oracle SQL knows it: no boolean (1 or 0) and no empty text (NULL).
    static QVariant oracleScalar(const QVariant &value);
    // The result columns as the driver types them: dates, numbers, binary data and text.
    static QList<EngineColumn> driverTypedColumns(const QSqlRecord &record);
    // One of them, from the type of the driver's values and its stated length.
    static EngineColumn driverTypedColumn(const QString &name, QMetaType driverType, int length);

    // The statements of an Oracle block, each made the engine's by `translateStatement`. A
    // text is translated once: the module runs the same texts over and over.
    QList<EngineStatement> translateOnce(const QString &oracleSql,
                                         const std::function<EngineStatement(SqlTokens)> &translateStatement) const;

private:
    mutable QHash<QString, QList<EngineStatement>> m_translations;
};
