#pragma once

#include "platform/db/OracleRewrites.h"
#include "platform/db/SqlDialect.h"

// Makes the module's Oracle SQL run on a PostgreSQL server that has the `orafce` extension:
// - the host schemas are the server's schemas, so `kelta_fis.empresa` resolves as written;
// - orafce's schema `oracle` is on the session's search path, so TRUNC of a date, TO_CHAR of
//   a number and `date + n` days keep Oracle's meaning on columns of orafce's type
//   `oracle.date` (the type the host schema gives Oracle's DATE columns: a timestamp to the
//   second, no day numbers);
// - rules rewrite what the server would read otherwise: SYSDATE (the statement's time in
//   the session's time zone, to the second), USER (the session's user, in upper case as
//   Oracle names it), `FROM DUAL` (dropped), NVL (COALESCE), DECODE (a CASE that matches
//   NULL with NULL), `||` (NULL concatenates as the empty text), `schema.sequence.NEXTVAL`,
//   `DELETE table`, MINUS, `''` (NULL) and `SET ROLE r IDENTIFIED BY p` (a call of the host
//   function `kelta.set_role`); a sequence the server does not have fails as in Oracle
//   (ORA-02289) before anything runs; a subquery in FROM without an alias gets one; a quoted
//   name in Oracle's upper-case form (`"NOME"`) is the unquoted name; a parameter
//   concatenated with `||` is text;
// - `schema.table` names the session's temporary table `table` when it has one (the host
//   creates them as the session opens, standing for Oracle's global temporary tables);
// - dotted routine names become server functions named by `routineFunctionName` when the
//   server has them;
// - `BEGIN ... END;` blocks run as their statements, one by one, a bare call as a SELECT
//   (Query runs them as one unit), so that parameters bind as in any statement;
// - `:name` parameters become positional ones; bound dates travel as the wall-clock time
//   they hold and empty text as NULL.
// Oracle constructs without a rule here (ROWID, ROWNUM, `(+)`, CONNECT BY) are refused with a
// DatabaseError naming them, never sent half-translated.
class PostgresDialect : public SqlDialect
{
public:
    // What the server holds, asked by name: each check answers which of the given names the
    // server has (routine functions, `schema.table` names of the session's temporary tables,
    // `schema.sequence` names of sequences, reserved words in lower case). Without a check
    // for session tables none is taken to be one, without one for sequences every sequence is
    // taken to exist, and without one for reserved words none is.
    struct ServerObjects
    {
        OracleRewrites::RoutineCheck routinesAmong;
        OracleRewrites::SessionTableCheck sessionTablesAmong;
        OracleRewrites::RoutineCheck sequencesAmong;
        OracleRewrites::RoutineCheck keywordsAmong;
    };

    explicit PostgresDialect(ServerObjects server);

    // Opens the dialect on a connection: checks that orafce is there and puts its schema on
    // the session's search path.
    static std::unique_ptr<PostgresDialect> attach(const QSqlDatabase &db);

    // The server function that stands for a routine: the schema stays the schema, the package
    // and routine names join with two underscores, all in lower case
    // (`KELTA.PKG_KELTA.GET_EMPRESA` is `kelta.pkg_kelta__get_empresa`,
    // `KELTA_MAT.CUSTO_MEDIO` is `kelta_mat.custo_medio`).
    static QString routineFunctionName(const QStringList &dottedParts);

    QList<EngineStatement> translate(const QString &oracleSql) const override;
    QVariant toEngine(const QVariant &value) const override;
    QList<EngineColumn> columns(const QSqlQuery &query, const QString &engineSql) const override;
    QVariant fromEngine(const QVariant &value, FieldType type) const override;
    // The rows straight from the server's client library: Qt's driver would make a QVariant
    // of every value, and make every date's local time asking the C library for the time zone
    // each time.
    void readRows(QSqlQuery &cursor, RowStore &rows) const override;
    // Whether readRows reads the rows of `cursor` straight, not through the driver: some
    // types only the driver converts (times, byte strings).
    static bool readsStraight(const QSqlQuery &cursor);
    // Qt's driver holds a statement's rows until its next run, unless moved past its last
    // result.
    bool letRowsGo(QSqlQuery &cursor) const override;
    // The server refuses every statement of a transaction after one failed: each statement
    // within a transaction runs in a savepoint of its own (see Query).
    bool failureEndsTransaction() const override { return true; }
    bool runsCommandsTogether() const override { return true; }
    // A query's result is read whole when it runs.
    bool readsRowsWhileOthersRun() const override { return false; }

private:
    EngineStatement translateStatement(SqlTokens tokens) const;

    ServerObjects m_server;
};
