#pragma once

#include "platform/db/SqlDialect.h"
#include "platform/db/SqlLexer.h"

#include <QSet>
#include <QVariantMap>

#include <functional>

// Rules that rewrite the module's Oracle text for an engine that is not Oracle, shared by the
// dialects that need them. Each takes the statement's tokens and returns them rewritten;
// where engines differ only in a name, the rule takes that name.
namespace OracleRewrites {

SqlToken word(const QString &text);
SqlToken symbol(const char *text);
SqlToken space();
SqlToken stringLiteral(const QString &text);

// A dotted name starting at a token (`a.b.c`, no blanks around the dots), and where it ends.
struct DottedName
{
    QStringList parts;
    qsizetype end = 0; // one past the last token of the name
};

DottedName dottedNameAt(const SqlTokens &tokens, qsizetype start);
bool followsDot(const SqlTokens &tokens, qsizetype i);
bool followedByParenthesis(const SqlTokens &tokens, qsizetype i);
SqlTokens replaceRange(const SqlTokens &tokens, qsizetype from, qsizetype to, const SqlTokens &with);
// Every name in the statement, as its dotted parts (`kelta.pkg.f`: kelta, pkg, f).
QList<QStringList> namesIn(const SqlTokens &tokens);
SqlTokens withoutOuterBlanks(const SqlTokens &tokens);
// function(argument, argument, ...)
SqlTokens call(const QString &function, const QList<SqlTokens> &arguments);

// A BEGIN ... END; block as its statements, a bare call `pkg.routine(args)` as a SELECT of
// that function, `NULL;` left out; anything else is one statement.
QList<SqlTokens> splitBlock(const SqlTokens &tokens);

// Oracle has no empty string: '' is NULL.
SqlTokens emptyStringsAsNull(SqlTokens tokens);
SqlTokens minusAsExcept(SqlTokens tokens);
// Oracle's `DELETE table` is `DELETE FROM table` everywhere else.
SqlTokens deleteWithFrom(SqlTokens tokens);
// A trailing `FOR UPDATE` left out, for an engine whose write transaction already holds every
// row against other terminals.
SqlTokens withoutRowLock(SqlTokens tokens);
// Bare SYSDATE and USER (not a column `x.user`, not a function) as the engine's expressions.
SqlTokens pseudoColumns(SqlTokens tokens, const QString &sysdate, const QString &user);
// `schema.sequence.NEXTVAL` as `function('schema.sequence')`.
SqlTokens sequences(SqlTokens tokens, const QString &function);
// `SET ROLE name IDENTIFIED BY password` as `SELECT function(:name, :password) AS set_role`,
// the role and its password in `boundValues`: a server that logs its statements never
// writes the password.
SqlTokens setRole(const SqlTokens &tokens, const QString &function, QVariantMap &boundValues);
// `a || b || c` as the engine's concatenation of the operands (Oracle's: NULL concatenates
// as the empty text, and a product binds tighter than ||).
SqlTokens concatenation(SqlTokens tokens, const std::function<SqlTokens(const QList<SqlTokens> &)> &concatenate);

// Which of the given engine function names exist on the connection.
using RoutineCheck = std::function<QSet<QString>(const QSet<QString> &functionNames)>;
// A check against a set of names the connection is asked for once, on the first statement
// that could need it: the host creates its objects before it hands the connection over. Names
// compare in lower case, as engines fold unquoted names.
RoutineCheck namesReadOnce(std::function<QSet<QString>()> read);
// Dotted routine names (`KELTA.PKG_KELTA.GET_EMPRESA`, `KELTA_MAT.CUSTO_MEDIO(...)`) as calls
// of the engine function `functionName(parts)` when the engine has one; a routine written
// without arguments gains its parentheses. As in Oracle, a table cannot share its dotted name
// with a routine, and a name the engine has no function for stays as written.
SqlTokens routineCalls(SqlTokens tokens, const std::function<QString(const QStringList &)> &functionName,
                       const RoutineCheck &routinesAmong);

// Which of the given names written as schema.table stand for a session's temporary table.
using SessionTableCheck = std::function<QSet<QString>(const QSet<QString> &dottedNames)>;
// `schema.table` as `temporarySchema.table` when it stands for a temporary table of the
// session: such a table stands for an Oracle global temporary table, whose rows belong to the
// session that wrote them. Without a check, the statement is left as it is.
SqlTokens sessionTables(SqlTokens tokens, const QString &temporarySchema, const SessionTableCheck &sessionTablesAmong);

// The statement with one positional marker `?` per parameter occurrence: a name used twice is
// bound twice, with the same value.
EngineStatement positionalStatement(SqlTokens tokens);

// A result column's name as Oracle reports it: unquoted names in upper case.
QString oracleColumnName(const QString &engineName, const QString &engineSql);

} // namespace OracleRewrites
