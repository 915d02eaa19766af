#include "platform/db/SqliteDialect.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/DayNumber.h"
#include "platform/db/OracleFunctions.h"
#include "platform/db/RowStore.h"
#include "platform/db/SqlOperands.h"
#include "platform/db/SqliteEngine.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

#include <optional>

namespace {

constexpr qsizetype maxCachedStatements = 2000;

SqlToken word(const QString &text) { return {SqlToken::Word, text}; }
SqlToken symbol(const char *text) { return {SqlToken::Symbol, QString::fromLatin1(text)}; }
SqlToken space() { return {SqlToken::Space, QStringLiteral(" ")}; }

QString quoted(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\'', QLatin1String("''"));
    return u'\'' + escaped + u'\'';
}

// A dotted name starting at `start` (`a.b.c`, no blanks around the dots), and where it ends.
struct DottedName
{
    QStringList parts;
    qsizetype end = 0; // one past the last token of the name
};

DottedName dottedNameAt(const SqlTokens &tokens, qsizetype start)
{
    DottedName name;
    qsizetype i = start;
    while (i < tokens.size() && tokens[i].kind == SqlToken::Word) {
        name.parts.append(tokens[i].text);
        name.end = i + 1;
        if (i + 2 < tokens.size() && tokens[i + 1].isSymbol(".") && tokens[i + 2].kind == SqlToken::Word)
            i += 2;
        else
            break;
    }
    return name;
}

bool followsDot(const SqlTokens &tokens, qsizetype i)
{
    const qsizetype before = previousSolid(tokens, i);
    return before >= 0 && tokens[before].isSymbol(".");
}

bool followedByParenthesis(const SqlTokens &tokens, qsizetype i)
{
    const qsizetype after = nextSolid(tokens, i);
    return after < tokens.size() && tokens[after].isSymbol("(");
}

SqlTokens replaceRange(const SqlTokens &tokens, qsizetype from, qsizetype to, const SqlTokens &with)
{
    SqlTokens result = tokens.mid(0, from);
    result += with;
    result += tokens.mid(to);
    return result;
}

// Oracle has no empty string: '' is NULL.
SqlTokens emptyStringsAsNull(SqlTokens tokens)
{
    for (SqlToken &token : tokens)
        if (token.kind == SqlToken::String && token.text == QLatin1String("''"))
            token = word(QStringLiteral("NULL"));
    return tokens;
}

SqlTokens minusAsExcept(SqlTokens tokens)
{
    for (SqlToken &token : tokens)
        if (token.isWord("MINUS"))
            token = word(QStringLiteral("EXCEPT"));
    return tokens;
}

SqlTokens pseudoColumns(SqlTokens tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (followsDot(tokens, i) || followedByParenthesis(tokens, i))
            continue;
        if (tokens[i].isWord("SYSDATE"))
            tokens[i] = word(QStringLiteral("ora_sysdate()"));
        else if (tokens[i].isWord("USER"))
            tokens[i] = word(QStringLiteral("ora_user()"));
    }
    return tokens;
}

SqlTokens sequences(SqlTokens tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != SqlToken::Word || followsDot(tokens, i))
            continue;
        const DottedName name = dottedNameAt(tokens, i);
        if (name.parts.size() < 2 || name.parts.last().compare(QLatin1String("NEXTVAL"), Qt::CaseInsensitive) != 0)
            continue;
        const QString sequence = name.parts.mid(0, name.parts.size() - 1).join(u'.');
        tokens = replaceRange(
            tokens, i, name.end,
            {word(QStringLiteral("ora_nextval")), symbol("("), {SqlToken::String, quoted(sequence)}, symbol(")")});
    }
    return tokens;
}

SqlTokens deleteWithFrom(SqlTokens tokens)
{
    const qsizetype first = nextSolid(tokens, -1);
    if (first >= tokens.size() || !tokens[first].isWord("DELETE"))
        return tokens;
    const qsizetype target = nextSolid(tokens, first);
    if (target < tokens.size() && !tokens[target].isWord("FROM"))
        tokens = replaceRange(tokens, target, target, {word(QStringLiteral("FROM")), space()});
    return tokens;
}

// SET ROLE name IDENTIFIED BY password: the whole rest of the statement is the password (a
// quoted name when it holds blanks, quotes or dashes). The result column is named so that
// the password never shows in a column header.
SqlTokens setRole(const SqlTokens &tokens)
{
    QList<qsizetype> solid;
    for (qsizetype i = nextSolid(tokens, -1); i < tokens.size(); i = nextSolid(tokens, i))
        solid.append(i);
    if (solid.size() < 6 || !tokens[solid[0]].isWord("SET") || !tokens[solid[1]].isWord("ROLE")
        || !tokens[solid[3]].isWord("IDENTIFIED") || !tokens[solid[4]].isWord("BY"))
        return tokens;
    auto unquote = [](const SqlToken &t) {
        return t.kind == SqlToken::QuotedName ? t.text.mid(1, t.text.size() - 2) : t.text;
    };
    const QString password =
        solid.size() == 6 ? unquote(tokens[solid[5]]) : joinSql(tokens.mid(solid[5], solid.last() - solid[5] + 1));
    const QString call =
        QStringLiteral("SELECT set_role(%1, %2) AS set_role").arg(quoted(unquote(tokens[solid[2]])), quoted(password));
    return tokenizeSql(call);
}

bool isDmlKeyword(const SqlToken &token)
{
    return token.isWord("SELECT") || token.isWord("INSERT") || token.isWord("UPDATE") || token.isWord("DELETE")
        || token.isWord("WITH");
}

// A bare call `pkg.routine(args)` inside a block runs as a SELECT of that function.
SqlTokens callAsSelect(const SqlTokens &statement)
{
    const qsizetype first = nextSolid(statement, -1);
    if (first >= statement.size() || statement[first].kind != SqlToken::Word || isDmlKeyword(statement[first]))
        return statement;
    return replaceRange(statement, first, first, {word(QStringLiteral("SELECT")), space()});
}

// BEGIN s1; s2; END;  ->  [s1, s2]; anything else is one statement.
QList<SqlTokens> splitBlock(const SqlTokens &tokens)
{
    const qsizetype first = nextSolid(tokens, -1);
    if (first >= tokens.size() || !tokens[first].isWord("BEGIN"))
        return {tokens};
    qsizetype end = tokens.size() - 1;
    while (end > first && !tokens[end].isWord("END"))
        --end;
    QList<SqlTokens> statements;
    SqlTokens current;
    int depth = 0;
    for (qsizetype i = first + 1; i < end; ++i) {
        const SqlToken &token = tokens[i];
        depth += token.isSymbol("(") ? 1 : token.isSymbol(")") ? -1 : 0;
        if (depth == 0 && token.isSymbol(";")) {
            if (nextSolid(current, -1) < current.size() && !current[nextSolid(current, -1)].isWord("NULL"))
                statements.append(callAsSelect(current));
            current.clear();
        } else {
            current.append(token);
        }
    }
    if (nextSolid(current, -1) < current.size())
        statements.append(callAsSelect(current));
    return statements;
}

SqlTokens withoutOuterBlanks(const SqlTokens &tokens)
{
    const qsizetype first = nextSolid(tokens, -1);
    const qsizetype last = previousSolid(tokens, tokens.size());
    return first <= last ? tokens.mid(first, last - first + 1) : SqlTokens{};
}

// function(argument, argument, ...)
SqlTokens call(const char *function, const QList<SqlTokens> &arguments)
{
    SqlTokens tokens{word(QString::fromLatin1(function)), symbol("(")};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            tokens += {symbol(","), space()};
        tokens += withoutOuterBlanks(arguments[i]);
    }
    tokens.append(symbol(")"));
    return tokens;
}

// Oracle divides in decimal (7/2 is 3.5, date + 1/24 adds an hour) and refuses a zero
// divisor; the engine divides integers as integers. The divisor passes through a function
// that makes it a real number (or raises ORA-01476), which leaves the columns and the
// dividend as they are.
SqlTokens decimalDivision(SqlTokens tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isSymbol("/"))
            continue;
        const qsizetype start = nextSolid(tokens, i);
        const qsizetype end = SqlOperands::operandEnd(tokens, start);
        if (end < 0)
            continue;
        tokens = replaceRange(tokens, start, end, call("ora_divisor", {tokens.mid(start, end - start)}));
    }
    return tokens;
}

// `a || b || c` becomes ora_concat(a, b, c): NULL concatenates as the empty text, numbers
// as Oracle prints them, and the operands are Oracle's (a product binds tighter than ||).
SqlTokens concatenation(SqlTokens tokens)
{
    for (qsizetype bar = 0; bar < tokens.size(); ++bar) {
        if (!tokens[bar].isSymbol("||"))
            continue;
        qsizetype start = SqlOperands::termStart(tokens, previousSolid(tokens, bar));
        // Oracle evaluates + - and || from left to right: `a + b || c` is (a + b) || c.
        for (qsizetype before = previousSolid(tokens, start);
             start >= 0 && before >= 0 && (tokens[before].isSymbol("+") || tokens[before].isSymbol("-"))
             && SqlOperands::endsOperand(tokens, previousSolid(tokens, before));
             before = previousSolid(tokens, start))
            start = SqlOperands::termStart(tokens, previousSolid(tokens, before));
        if (start < 0)
            throw DatabaseError(QStringLiteral("No operand before || in: %1").arg(joinSql(tokens)));
        QList<SqlTokens> operands{tokens.mid(start, previousSolid(tokens, bar) + 1 - start)};
        qsizetype end = bar;
        for (qsizetype op = bar; op < tokens.size() && tokens[op].isSymbol("||"); op = nextSolid(tokens, end - 1)) {
            const qsizetype from = nextSolid(tokens, op);
            end = SqlOperands::termEnd(tokens, from);
            if (end < 0)
                throw DatabaseError(QStringLiteral("No operand after || in: %1").arg(joinSql(tokens)));
            operands.append(tokens.mid(from, end - from));
        }
        tokens = replaceRange(tokens, start, end, call("ora_concat", operands));
        bar = start;
    }
    return tokens;
}

// TRIM([LEADING | TRAILING | BOTH] [character] FROM text) becomes
// ora_trim('L' | 'T' | 'B', character, text); TRIM(text) stays.
SqlTokens trimFrom(SqlTokens tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isWord("TRIM") || followsDot(tokens, i) || !followedByParenthesis(tokens, i))
            continue;
        const qsizetype open = nextSolid(tokens, i);
        const qsizetype close = SqlOperands::closingParenthesis(tokens, open);
        qsizetype from = -1;
        int depth = 0;
        for (qsizetype j = open + 1; j < close && from < 0; ++j) {
            depth += tokens[j].isSymbol("(") ? 1 : tokens[j].isSymbol(")") ? -1 : 0;
            if (depth == 0 && tokens[j].isWord("FROM"))
                from = j;
        }
        if (close < 0 || from < 0)
            continue;
        qsizetype characterStart = nextSolid(tokens, open);
        QString mode = QStringLiteral("B");
        if (tokens[characterStart].isWord("LEADING") || tokens[characterStart].isWord("TRAILING")
            || tokens[characterStart].isWord("BOTH")) {
            mode = tokens[characterStart].text.left(1).toUpper();
            characterStart = nextSolid(tokens, characterStart);
        }
        SqlTokens character = tokens.mid(characterStart, std::max<qsizetype>(0, from - characterStart));
        if (nextSolid(character, -1) >= character.size())
            character = {{SqlToken::String, QStringLiteral("' '")}};
        const SqlTokens source = tokens.mid(from + 1, close - from - 1);
        tokens = replaceRange(tokens, i, close + 1,
                              call("ora_trim", {{{SqlToken::String, quoted(mode)}}, character, source}));
    }
    return tokens;
}

bool isComparison(const SqlToken &token)
{
    return token.isSymbol("=") || token.isSymbol("<>") || token.isSymbol("!=") || token.isSymbol("<")
        || token.isSymbol(">") || token.isSymbol("<=") || token.isSymbol(">=");
}

// Text literals are CHAR in Oracle: two of them compare with blank padding, so trailing
// blanks do not count.
SqlTokens blankPaddedLiterals(SqlTokens tokens)
{
    const auto withoutTrailingBlanks = [](SqlToken &literal) {
        QString inner = literal.text.mid(1, literal.text.size() - 2);
        while (inner.endsWith(u' '))
            inner.chop(1);
        literal.text = u'\'' + inner + u'\'';
    };
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!isComparison(tokens[i]))
            continue;
        const qsizetype left = previousSolid(tokens, i);
        const qsizetype right = nextSolid(tokens, i);
        if (left >= 0 && right < tokens.size() && tokens[left].kind == SqlToken::String
            && tokens[right].kind == SqlToken::String) {
            withoutTrailingBlanks(tokens[left]);
            withoutTrailingBlanks(tokens[right]);
        }
    }
    return tokens;
}

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    return identifier.match(name).hasMatch();
}

// The length in `VARCHAR2(500)`; 0 for a type without one.
int declaredLength(const QString &declaredType)
{
    static const QRegularExpression length(QStringLiteral("^\\w*CHAR\\w*\\s*\\(\\s*(\\d+)"));
    const QRegularExpressionMatch match = length.match(declaredType);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// Every name in the statement, as its dotted parts (`kelta.pkg.f`: kelta, pkg, f).
QList<QStringList> namesIn(const SqlTokens &tokens)
{
    QList<QStringList> names;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != SqlToken::Word || followsDot(tokens, i))
            continue;
        const DottedName name = dottedNameAt(tokens, i);
        names.append(name.parts);
        i = name.end - 1;
    }
    return names;
}

// The text values of a statement's first column.
// The engine's statement under an executed query of Qt's driver.
sqlite3_stmt *statementOf(const QSqlQuery &query)
{
    const QVariant handle = query.result()->handle();
    return handle.isValid() ? *static_cast<sqlite3_stmt *const *>(handle.constData()) : nullptr;
}

QSet<QString> textColumn(sqlite3 *engine, const char *sql)
{
    QSet<QString> values;
    SqliteStatement statement(engine, sql);
    while (statement.ok() && statement.step() == SQLITE_ROW)
        values.insert(QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement.handle(), 0))));
    return values;
}

// Which of the names written as schema.table the connection holds as a temporary table of
// the same name (while that schema is attached), in one look for all of them.
QSet<QString> sessionTablesAmong(sqlite3 *engine, const QSet<QString> &dottedNames)
{
    const QSet<QString> tables = textColumn(engine, "SELECT name FROM temp.sqlite_master WHERE type = 'table'");
    const QSet<QString> schemas = textColumn(engine, "SELECT name FROM pragma_database_list");
    QSet<QString> found;
    for (const QString &name : dottedNames)
        if (schemas.contains(name.section(u'.', 0, 0).toLower()) && tables.contains(name.section(u'.', 1).toLower()))
            found.insert(name);
    return found;
}

} // namespace

SqliteDialect::SqliteDialect(RoutineCheck routinesAmong, SessionTableCheck sessionTablesAmong)
    : m_routinesAmong(std::move(routinesAmong)),
      m_sessionTablesAmong(std::move(sessionTablesAmong))
{}

std::unique_ptr<SqliteDialect> SqliteDialect::attach(const QSqlDatabase &db)
{
    sqlite3 *engine = sqliteEngineOf(db);
    // A connection adopted from the host keeps the host's own functions: a module must not
    // leave its code behind in a connection that outlives it.
    if (!OracleFunctions::exists(engine, QStringLiteral("ora_sysdate")))
        OracleFunctions::registerOn(engine, db.userName());
    sqlite3_exec(engine, "PRAGMA case_sensitive_like = ON; PRAGMA foreign_keys = ON;", nullptr, nullptr, nullptr);
    // A double-quoted word is always a name, as in Oracle; never a string when no column
    // has that name.
    sqlite3_db_config(engine, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(engine, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    return std::make_unique<SqliteDialect>(
        [engine, functions = std::optional<QSet<QString>>()](const QSet<QString> &names) mutable {
            // Read once: the host defines its routines when the connection opens, before any
            // statement is translated, and reading the engine's list costs a statement's time.
            if (!functions)
                functions = OracleFunctions::names(engine);
            return QSet<QString>(names).intersect(*functions);
        },
        [engine](const QSet<QString> &dottedNames) { return sessionTablesAmong(engine, dottedNames); });
}

QString SqliteDialect::routineFunctionName(const QStringList &dottedParts)
{
    return dottedParts.join(QLatin1String("__")).toLower();
}

QList<EngineStatement> SqliteDialect::translate(const QString &oracleSql) const
{
    const auto cached = m_cache.constFind(oracleSql);
    if (cached != m_cache.constEnd())
        return *cached;
    QList<EngineStatement> statements;
    for (const SqlTokens &statement : splitBlock(tokenizeSql(oracleSql)))
        statements.append(translateStatement(statement));
    // Statements are the code's own texts with their marker lines rewritten: a bounded set,
    // but never let the cache grow without limit.
    if (m_cache.size() >= maxCachedStatements)
        m_cache.clear();
    m_cache.insert(oracleSql, statements);
    return statements;
}

EngineStatement SqliteDialect::translateStatement(SqlTokens tokens) const
{
    tokens = setRole(tokens);
    tokens = emptyStringsAsNull(std::move(tokens));
    tokens = blankPaddedLiterals(std::move(tokens));
    tokens = trimFrom(std::move(tokens));
    tokens = decimalDivision(std::move(tokens));
    tokens = concatenation(std::move(tokens));
    tokens = minusAsExcept(std::move(tokens));
    tokens = sequences(std::move(tokens));
    tokens = rewriteRoutines(std::move(tokens));
    tokens = sessionTables(std::move(tokens));
    tokens = pseudoColumns(std::move(tokens));
    tokens = deleteWithFrom(std::move(tokens));

    // One positional marker per occurrence: a name used twice is bound twice, same value.
    EngineStatement statement;
    statement.positional = true;
    for (SqlToken &token : tokens) {
        if (token.kind != SqlToken::Parameter)
            continue;
        statement.parameters.append(token.parameterName());
        token.text = QStringLiteral("?");
    }
    statement.text = joinSql(tokens).trimmed();
    return statement;
}

SqlTokens SqliteDialect::rewriteRoutines(SqlTokens tokens) const
{
    // One look at the engine's functions for all the names: a statement names dozens of
    // columns as alias.column, and each look reads the engine's whole list of functions.
    QSet<QString> candidates;
    for (const QStringList &parts : namesIn(tokens))
        if (parts.size() >= 2)
            candidates.insert(routineFunctionName(parts));
    const QSet<QString> routines = candidates.isEmpty() ? QSet<QString>() : m_routinesAmong(candidates);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != SqlToken::Word || followsDot(tokens, i))
            continue;
        const DottedName name = dottedNameAt(tokens, i);
        if (name.parts.size() < 2)
            continue;
        const QString function = routineFunctionName(name.parts);
        if (!routines.contains(function)) {
            i = name.end - 1;
            continue;
        }
        SqlTokens call{word(function)};
        if (!followedByParenthesis(tokens, name.end - 1))
            call += {symbol("("), symbol(")")};
        tokens = replaceRange(tokens, i, name.end, call);
    }
    return tokens;
}

SqlTokens SqliteDialect::sessionTables(SqlTokens tokens) const
{
    if (!m_sessionTablesAmong)
        return tokens;
    QSet<QString> tableNames;
    for (const QStringList &parts : namesIn(tokens))
        if (parts.size() == 2)
            tableNames.insert(parts.join(u'.'));
    const QSet<QString> sessionTables = tableNames.isEmpty() ? QSet<QString>() : m_sessionTablesAmong(tableNames);
    for (qsizetype i = 0; i < tokens.size() && !sessionTables.isEmpty(); ++i) {
        if (tokens[i].kind != SqlToken::Word || followsDot(tokens, i))
            continue;
        const DottedName name = dottedNameAt(tokens, i);
        if (name.parts.size() == 2 && sessionTables.contains(name.parts.join(u'.')))
            tokens = replaceRange(tokens, i, i + 1, {word(QStringLiteral("temp"))});
        i = name.end - 1;
    }
    return tokens;
}

QVariant SqliteDialect::toEngine(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return DayNumber::fromDateTime(value.toDateTime());
    case QMetaType::QDate:
        return DayNumber::fromDate(value.toDate());
    case QMetaType::Bool:
        return value.toBool() ? 1 : 0;
    case QMetaType::QString:
        // Oracle stores an empty string as NULL.
        return value.toString().isEmpty() ? QVariant() : value;
    default:
        return value;
    }
}

QList<EngineColumn> SqliteDialect::columns(const QSqlQuery &query, const QString &engineSql) const
{
    sqlite3_stmt *statement = statementOf(query);
    const QSqlRecord record = query.record();
    QList<EngineColumn> result;
    for (int i = 0; i < record.count(); ++i) {
        QString name = record.fieldName(i);
        // Oracle reports unquoted names in upper case.
        if (isPlainIdentifier(name) && !engineSql.contains(u'"' + name + u'"'))
            name = name.toUpper();
        const char *declared = statement ? sqlite3_column_decltype(statement, i) : nullptr;
        const QString declaredType = QString::fromLatin1(declared ? declared : "").toUpper();
        FieldType type = FieldType::String;
        if (declaredType.startsWith(QLatin1String("DATE")))
            type = FieldType::DateTime;
        else if (declaredType.contains(QLatin1String("NUM")) || declaredType.contains(QLatin1String("INT"))
                 || declaredType.contains(QLatin1String("REAL")) || declaredType.contains(QLatin1String("FLOA"))
                 || declaredType.contains(QLatin1String("DOUB")))
            type = FieldType::Float;
        else if (declaredType.contains(QLatin1String("BLOB")))
            type = FieldType::Blob;
        else if (declaredType.isEmpty() && statement) {
            // An expression: its first value tells what it is.
            const int engineType = sqlite3_column_type(statement, i);
            if (engineType == SQLITE_INTEGER || engineType == SQLITE_FLOAT)
                type = FieldType::Float;
            else if (engineType == SQLITE_BLOB)
                type = FieldType::Blob;
        }
        result.append({name, type, type == FieldType::String ? declaredLength(declaredType) : 0});
    }
    return result;
}

QVariant SqliteDialect::fromEngine(const QVariant &value, FieldType type) const
{
    if (value.isNull())
        return {};
    switch (type) {
    case FieldType::DateTime: {
        bool isNumber = false;
        const double dayNumber = value.toDouble(&isNumber);
        return isNumber ? QVariant(DayNumber::toDateTime(dayNumber)) : value;
    }
    case FieldType::Float: {
        bool isNumber = false;
        const double number = value.toDouble(&isNumber);
        return isNumber ? QVariant(number) : value;
    }
    default:
        if (value.typeId() == QMetaType::Double || value.typeId() == QMetaType::LongLong)
            return value.toDouble();
        return value;
    }
}

void SqliteDialect::readRows(QSqlQuery &cursor, RowStore &rows) const
{
    sqlite3_stmt *statement = statementOf(cursor);
    // Qt's driver has stepped onto the first row when it ran the statement and has not handed
    // it out yet; without rows it has reset the statement, which then holds no row.
    if (!statement || sqlite3_data_count(statement) == 0)
        return;
    const int columns = sqlite3_column_count(statement);
    int result = SQLITE_ROW;
    for (; result == SQLITE_ROW; result = sqlite3_step(statement)) {
        for (int i = 0; i < columns; ++i) {
            switch (sqlite3_column_type(statement, i)) {
            case SQLITE_NULL:
                rows.addNull();
                break;
            case SQLITE_INTEGER:
                rows.addInteger(sqlite3_column_int64(statement, i));
                break;
            case SQLITE_FLOAT:
                rows.addDouble(sqlite3_column_double(statement, i));
                break;
            case SQLITE_BLOB: {
                const void *blob = sqlite3_column_blob(statement, i);
                rows.addBlob(blob, sqlite3_column_bytes(statement, i));
                break;
            }
            default: {
                // The text first: its length is the one of the text as returned.
                const auto *text = reinterpret_cast<const char *>(sqlite3_column_text(statement, i));
                rows.addText(text, sqlite3_column_bytes(statement, i));
            }
            }
        }
        rows.endRow();
    }
    if (result != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))));
}
