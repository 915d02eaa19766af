#pragma once

#include "platform/db/OracleRewrites.h"
#include "platform/db/SqlDialect.h"

#include <QHash>
#include <QSet>

// Makes the module's Oracle SQL run on the embedded engine (SQLite):
// - the host schemas are attached databases, so `kelta_fis.empresa` resolves as written;
// - `SYSDATE`, `USER` and `schema.sequence.NEXTVAL` become engine functions;
// - dotted routine names (`KELTA.PKG_KELTA.GET_EMPRESA`, `KELTA_MAT.CUSTO_MEDIO(...)`) become
//   the engine function named by `routineFunctionName` when the connection has one (as in
//   Oracle, a table cannot share its dotted name with a routine);
// - `DELETE table` gains its `FROM`, `MINUS` becomes `EXCEPT`, `''` is NULL as in Oracle;
// - `BEGIN ... END;` blocks run as their statements, one by one, a bare call as a SELECT;
// - `schema.table` names the connection's temporary table `table` when it has one: such a
//   table stands for an Oracle global temporary table, whose rows belong to the session;
// - `SET ROLE r IDENTIFIED BY p` becomes a call of the engine function `set_role`;
// - `:name` parameters become positional ones, bound by name without regard to case;
// - Oracle's operators keep their meaning: `/` divides in decimal and refuses zero, `||`
//   treats NULL as empty text, `TRIM(... FROM ...)` is a function call, text literals compare
//   blank-padded.
// Oracle's built-ins (NVL, DECODE, TRUNC, TO_CHAR, ...) are registered on the connection by
// `OracleFunctions`; dates are day numbers (see DayNumber.h).
class SqliteDialect : public SqlDialect
{
public:
    // Which of the given names are functions of the engine (a routine stands as one).
    using RoutineCheck = OracleRewrites::RoutineCheck;
    using SessionTableCheck = OracleRewrites::SessionTableCheck;

    explicit SqliteDialect(RoutineCheck routinesAmong, SessionTableCheck sessionTablesAmong = {});

    // Opens the dialect on a connection: registers Oracle's built-ins and sets the engine up
    // (case-sensitive LIKE, foreign keys, double quotes only for names) so that Oracle's
    // meaning holds.
    static std::unique_ptr<SqliteDialect> attach(const QSqlDatabase &db);

    // The engine function that stands for the routine `KELTA.PKG_KELTA.GET_EMPRESA`.
    static QString routineFunctionName(const QStringList &dottedParts);

    QList<EngineStatement> translate(const QString &oracleSql) const override;
    QVariant toEngine(const QVariant &value) const override;
    QList<EngineColumn> columns(const QSqlQuery &query, const QString &engineSql) const override;
    QVariant fromEngine(const QVariant &value, FieldType type) const override;
    // Reads the engine's statement under the cursor directly: a QVariant for every value read
    // would cost more than the reading itself.
    void readRows(QSqlQuery &cursor, RowStore &rows) const override;
    // A save reads the stored row before it writes. Begun as a reader, it could not wait for
    // another terminal's write lock (the engine refuses the upgrade at once to avoid a
    // deadlock); begun as a writer, it waits up to the busy timeout like any statement.
    QString beginTransaction() const override { return QStringLiteral("BEGIN IMMEDIATE"); }
    bool plansWithBoundValues() const override { return false; }

private:
    EngineStatement translateStatement(SqlTokens tokens) const;

    RoutineCheck m_routinesAmong;
    SessionTableCheck m_sessionTablesAmong;
};
