/*
 * Builds, from an UPDATE or DELETE statement, a SELECT over the same table and WHERE clause that
 * yields 1 or 0 per row found. `sql` drives the work: `targetOf` cuts the solid tokens into table
 * and condition, `comparedColumns` picks the plain assignments of the modify statement, and
 * `sameValue` writes one comparison for each. Nothing is run here: the result is text that still
 * holds the parameters of the WHERE clause and of the comparisons. A statement that cannot be cut
 * up gives an empty text, not an error.
 */
#include "platform/db/StoredRowCheck.h"

#include "platform/db/SqlLexer.h"

namespace StoredRowCheck {
namespace {

// The solid tokens of a statement: no blanks, no comments (the module's marker comments).
SqlTokens solidTokens(const QString &statement)
{
    SqlTokens solid;
    for (const SqlToken &token : tokenizeSql(statement))
        if (!token.isBlank())
            solid.append(token);
    return solid;
}

// The dotted table name starting at `at`, and the index after it.
QString tableAt(const SqlTokens &tokens, qsizetype &at)
{
    QString name;
    while (at < tokens.size() && tokens[at].kind == SqlToken::Word) {
        name += tokens[at++].text;
        if (at < tokens.size() && tokens[at].isSymbol(".")) {
            name += u'.';
            ++at;
        } else {
            // A word with no dot after it ends the name; going on would swallow the next word,
            // such as SET in `UPDATE A.B SET`.
            break;
        }
    }
    return name;
}

// The first WHERE outside parentheses, or -1. In `SET X = (SELECT Y FROM T WHERE ...) WHERE ID =
// :ID` the inner one is met at depth 1 and passed over.
qsizetype topLevelWhere(const SqlTokens &tokens, qsizetype from)
{
    int depth = 0;
    for (qsizetype i = from; i < tokens.size(); ++i) {
        depth += tokens[i].isSymbol("(") ? 1 : tokens[i].isSymbol(")") ? -1 : 0;
        if (depth == 0 && tokens[i].isWord("WHERE"))
            return i;
    }
    return -1;
}

// The tokens as text again, dotted names kept together (as the dialect expects them).
QString joined(const SqlTokens &tokens, qsizetype from, qsizetype to)
{
    QString text;
    for (qsizetype i = from; i < to; ++i) {
        const bool glued = i == from || tokens[i].isSymbol(".") || tokens[i - 1].isSymbol(".");
        text += (glued ? QString() : QStringLiteral(" ")) + tokens[i].text;
    }
    return text;
}

// The parts of a statement the check needs. An empty `table` marks a statement that was not
// understood, and `where` leaves out the keyword itself.
struct Target
{
    QString table;
    QString where;
    qsizetype setStart = -1; // UPDATE only: first token after SET
    qsizetype whereAt = -1;
};

Target targetOf(const SqlTokens &tokens)
{
    Target target;
    if (tokens.isEmpty())
        return target;
    qsizetype at = 1;
    if (tokens[0].isWord("UPDATE")) {
        target.table = tableAt(tokens, at);
        // SET must follow the table name directly, so an UPDATE with an alias in between is not
        // understood.
        if (at >= tokens.size() || !tokens[at].isWord("SET"))
            return {};
        target.setStart = at + 1;
    } else if (tokens[0].isWord("DELETE")) {
        if (at < tokens.size() && tokens[at].isWord("FROM"))
            ++at;
        target.table = tableAt(tokens, at);
    } else {
        return {};
    }
    target.whereAt = topLevelWhere(tokens, at);
    if (target.table.isEmpty() || target.whereAt < 0)
        return {};
    target.where = joined(tokens, target.whereAt + 1, tokens.size());
    return target;
}

// The result points into `fields`, so it lasts only as long as that list stays unchanged.
const Field *fieldNamed(const QList<Field> &fields, const QString &name)
{
    for (const Field &field : fields)
        if (field.name().compare(name, Qt::CaseInsensitive) == 0)
            return &field;
    return nullptr;
}

// Oracle's meaning of "still the same", null-safe; dates within a millisecond, the
// precision with which they are read.
QString sameValue(const Field &field)
{
    const QString column = field.name();
    const QString stored = u':' + storedParameter(column);
    const QString equal = field.type() == FieldType::DateTime
        ? QStringLiteral("ABS(%1 - %2) * 86400000 < 1").arg(column, stored)
        : QStringLiteral("%1 = %2").arg(column, stored);
    // In SQL `NULL = NULL` is not true, hence the second half. When just one side is null the
    // whole condition is unknown, and the CASE in `sql` falls to its ELSE, 0.
    return QStringLiteral("(%1 OR (%2 IS NULL AND %3 IS NULL))").arg(equal, column, stored);
}

} // namespace

QString storedParameter(const QString &column) { return QStringLiteral("STORED_") + column; }

QStringList comparedColumns(const QString &modifyStatement, const QList<Field> &fields)
{
    const SqlTokens tokens = solidTokens(modifyStatement);
    const Target target = targetOf(tokens);
    QStringList columns;
    // True for a DELETE as well as for a statement that `targetOf` refused.
    if (target.setStart < 0)
        return columns;
    // column = :column, between commas at the top level of the SET list
    for (qsizetype i = target.setStart; i + 2 < target.whereAt; ++i) {
        const bool startsItem = i == target.setStart || tokens[i - 1].isSymbol(",");
        // In `SET NAME = :NAME, QTY = :QTY + 1 WHERE ...` NAME counts, being followed by a comma,
        // but QTY does not: a `+` follows, so the parameter alone is not what gets written.
        const bool plain = tokens[i].kind == SqlToken::Word && tokens[i + 1].isSymbol("=")
            && tokens[i + 2].kind == SqlToken::Parameter
            && tokens[i + 2].parameterName().compare(tokens[i].text, Qt::CaseInsensitive) == 0
            && (i + 3 >= target.whereAt || tokens[i + 3].isSymbol(","));
        const Field *field = fieldNamed(fields, tokens[i].text);
        if (startsItem && plain && field && !field->isLargeObject())
            columns.append(field->name());
    }
    return columns;
}

QString sql(const QString &statement, const QString &modifyStatement, const QList<Field> &fields, RowLock lock)
{
    const Target target = targetOf(solidTokens(statement));
    if (target.table.isEmpty())
        return {};
    // An empty modify statement is allowed and leaves no columns to compare. One that is not
    // understood has an empty table, so it fails here like one for another table.
    if (!modifyStatement.isEmpty()
        && targetOf(solidTokens(modifyStatement)).table.compare(target.table, Qt::CaseInsensitive) != 0)
        return {};
    QStringList same;
    for (const QString &column : comparedColumns(modifyStatement, fields))
        same.append(sameValue(*fieldNamed(fields, column)));
    // With nothing to compare, a row that is found reports 1; a deleted row shows up as no row at
    // all.
    const QString unchanged = same.isEmpty() ? QStringLiteral("1 = 1") : same.join(QLatin1String(" AND "));
    // All four texts go into one `arg` call, which replaces them in a single pass; chained calls
    // would take a `%1` inside the WHERE text, as in `LIKE '%1'`, for a place to fill.
    return QStringLiteral("SELECT CASE WHEN %1 THEN 1 ELSE 0 END UNCHANGED FROM %2 WHERE %3%4")
        .arg(unchanged, target.table, target.where, lock == RowLock::Take ? QStringLiteral(" FOR UPDATE") : QString());
}

QString changedByAnotherUser()
{
    return QStringLiteral("Este registro foi alterado ou excluído por outro usuário depois que você o abriu. "
                          "Nada foi gravado: feche-o e abra-o novamente para ver o que está gravado.");
}

} // namespace StoredRowCheck
