#include "platform/db/PostgresDialect.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/DayNumber.h"
#include "platform/db/LibpqResults.h"
#include "platform/db/RowStore.h"
#include "platform/db/SqlOperands.h"

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>
#include <QVarLengthArray>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

using namespace OracleRewrites;

namespace {

// Statement time to the second, fixed for the whole statement as Oracle's SYSDATE is.
const QString sysdate = QStringLiteral("CAST(date_trunc('second', statement_timestamp()) AS oracle.date)");
// Oracle names the session's user in upper case, and a role set later does not change it.
const QString sessionUser = QStringLiteral("UPPER(SESSION_USER)");

DatabaseError untranslatable(const QString &construct, const SqlTokens &tokens)
{
    return DatabaseError(
        QStringLiteral("Oracle's %1 has no PostgreSQL translation in: %2").arg(construct, joinSql(tokens).trimmed()));
}

void refuseUntranslatable(const SqlTokens &tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        const SqlToken &token = tokens[i];
        if (token.isWord("ROWID") || token.isWord("ROWNUM"))
            throw untranslatable(token.text.toUpper(), tokens);
        if (token.isWord("CONNECT") && nextSolid(tokens, i) < tokens.size()
            && tokens[nextSolid(tokens, i)].isWord("BY"))
            throw untranslatable(QStringLiteral("CONNECT BY"), tokens);
        const qsizetype plus = nextSolid(tokens, i);
        const qsizetype close = plus < tokens.size() ? nextSolid(tokens, plus) : plus;
        if (token.isSymbol("(") && close < tokens.size() && tokens[plus].isSymbol("+") && tokens[close].isSymbol(")"))
            throw untranslatable(QStringLiteral("outer join (+)"), tokens);
    }
}

bool isFunctionCall(const SqlTokens &tokens, qsizetype i, const char *name)
{
    return tokens[i].isWord(name) && !followsDot(tokens, i) && followedByParenthesis(tokens, i);
}

// The arguments between the parenthesis at `open` and its closing one at `close`.
QList<SqlTokens> argumentsBetween(const SqlTokens &tokens, qsizetype open, qsizetype close)
{
    QList<SqlTokens> arguments{{}};
    int depth = 0;
    for (qsizetype i = open + 1; i < close; ++i) {
        depth += tokens[i].isSymbol("(") ? 1 : tokens[i].isSymbol(")") ? -1 : 0;
        if (depth == 0 && tokens[i].isSymbol(","))
            arguments.append(SqlTokens());
        else
            arguments.last().append(tokens[i]);
    }
    return arguments;
}

SqlTokens parenthesised(const SqlTokens &expression)
{
    SqlTokens result{symbol("(")};
    result += expression;
    result.append(symbol(")"));
    return result;
}

bool isNullLiteral(const SqlTokens &expression)
{
    const SqlTokens solid = withoutOuterBlanks(expression);
    return solid.size() == 1 && solid.first().isWord("NULL");
}

// DECODE(e, s1, r1, s2, r2, ..., default) is a CASE that, as Oracle's DECODE, takes a NULL
// search value to match a NULL expression. The expression is written once per search value.
SqlTokens decodeAsCase(SqlTokens tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!isFunctionCall(tokens, i, "DECODE"))
            continue;
        const qsizetype open = nextSolid(tokens, i);
        const qsizetype close = SqlOperands::closingParenthesis(tokens, open);
        if (close < 0)
            throw untranslatable(QStringLiteral("DECODE without its closing parenthesis"), tokens);
        QList<SqlTokens> arguments = argumentsBetween(tokens, open, close);
        if (arguments.size() < 3)
            throw untranslatable(QStringLiteral("DECODE with fewer than three arguments"), tokens);
        for (SqlTokens &argument : arguments)
            argument = withoutOuterBlanks(argument);
        SqlTokens result{word(QStringLiteral("CASE"))};
        qsizetype search = 1;
        for (; search + 1 < arguments.size(); search += 2) {
            result += {space(), word(QStringLiteral("WHEN")), space()};
            result += parenthesised(arguments[0]);
            if (isNullLiteral(arguments[search])) {
                result += tokenizeSql(QStringLiteral(" IS NULL"));
            } else {
                result += tokenizeSql(QStringLiteral(" IS NOT DISTINCT FROM "));
                result += parenthesised(arguments[search]);
            }
            result += {space(), word(QStringLiteral("THEN")), space()};
            result += arguments[search + 1];
        }
        if (search < arguments.size()) {
            result += {space(), word(QStringLiteral("ELSE")), space()};
            result += arguments[search];
        }
        result += {space(), word(QStringLiteral("END"))};
        tokens = replaceRange(tokens, i, close + 1, result);
    }
    return tokens;
}

// The server infers a parameter's type from where it stands; one only tested for NULL
// (`:x IS NULL`, `(:x) IS NOT NULL`) has none, so it is read as text, which any value
// converts to and which tests NULL the same.
SqlTokens typedNullTests(SqlTokens tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != SqlToken::Parameter)
            continue;
        qsizetype after = nextSolid(tokens, i);
        const qsizetype before = previousSolid(tokens, i);
        if (before >= 0 && tokens[before].isSymbol("(") && after < tokens.size() && tokens[after].isSymbol(")"))
            after = nextSolid(tokens, after);
        if (after >= tokens.size() || !tokens[after].isWord("IS"))
            continue;
        qsizetype null = nextSolid(tokens, after);
        if (null < tokens.size() && tokens[null].isWord("NOT"))
            null = nextSolid(tokens, null);
        if (null >= tokens.size() || !tokens[null].isWord("NULL"))
            continue;
        SqlTokens cast{word(QStringLiteral("CAST")), symbol("("), tokens[i]};
        cast += tokenizeSql(QStringLiteral(" AS TEXT)"));
        tokens = replaceRange(tokens, i, i + 1, cast);
        i += cast.size() - 1;
    }
    return tokens;
}

SqlTokens nvlAsCoalesce(SqlTokens tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i)
        if (isFunctionCall(tokens, i, "NVL"))
            tokens[i] = word(QStringLiteral("COALESCE"));
    return tokens;
}

// PostgreSQL selects without a FROM where Oracle selects from its one-row table.
SqlTokens withoutDual(SqlTokens tokens)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isWord("FROM"))
            continue;
        const qsizetype dual = nextSolid(tokens, i);
        if (dual < tokens.size() && tokens[dual].isWord("DUAL"))
            tokens = replaceRange(tokens, i, dual + 1, {});
    }
    return tokens;
}

// A name Oracle could have written without quotes: upper case letters, digits, _, $ and #.
bool isOracleFoldedName(const QString &name)
{
    static const QRegularExpression folded(QStringLiteral("^[A-Z][A-Z0-9_$#]*$"));
    return folded.match(name).hasMatch();
}

// Oracle folds unquoted names to upper case, the server to lower case: `"NOME"` names, in
// Oracle, the column created as `nome`, which the server reaches by the unquoted name. A word
// the server reserves stays quoted, in the server's lower case.
SqlTokens foldedQuotedNames(SqlTokens tokens, const RoutineCheck &keywordsAmong)
{
    QSet<QString> folded;
    for (const SqlToken &token : tokens)
        if (token.kind == SqlToken::QuotedName && isOracleFoldedName(token.text.mid(1, token.text.size() - 2)))
            folded.insert(token.text.mid(1, token.text.size() - 2).toLower());
    if (folded.isEmpty())
        return tokens;
    const QSet<QString> reserved = keywordsAmong ? keywordsAmong(folded) : QSet<QString>();
    for (SqlToken &token : tokens) {
        const QString name = token.text.mid(1, token.text.size() - 2);
        if (token.kind != SqlToken::QuotedName || !isOracleFoldedName(name))
            continue;
        if (reserved.contains(name.toLower()))
            token.text = u'"' + name.toLower() + u'"';
        else
            token = word(name);
    }
    return tokens;
}

// Words that may follow a subquery in FROM where it has no alias.
bool endsFromItem(const SqlToken &token)
{
    static const char *const words[] = {"WHERE",     "ORDER", "GROUP",   "HAVING", "UNION", "MINUS", "EXCEPT",
                                        "INTERSECT", "JOIN",  "LEFT",    "RIGHT",  "INNER", "FULL",  "CROSS",
                                        "ON",        "USING", "CONNECT", "START",  "FOR",   "FETCH", "OFFSET"};
    if (token.kind != SqlToken::Word)
        return true;
    return std::any_of(std::begin(words), std::end(words), [&](const char *word) { return token.isWord(word); });
}

// Oracle reads a subquery in FROM without an alias; PostgreSQL 15 wants one, which nothing
// else names, so each gets a name of its own.
SqlTokens aliasedSubqueries(SqlTokens tokens)
{
    int aliases = 0;
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].isWord("FROM") && !tokens[i].isWord("JOIN"))
            continue;
        const qsizetype open = nextSolid(tokens, i);
        if (open >= tokens.size() || !tokens[open].isSymbol("("))
            continue;
        const qsizetype first = nextSolid(tokens, open);
        if (first >= tokens.size() || (!tokens[first].isWord("SELECT") && !tokens[first].isSymbol("(")))
            continue;
        const qsizetype close = SqlOperands::closingParenthesis(tokens, open);
        if (close < 0)
            throw untranslatable(QStringLiteral("subquery without its closing parenthesis"), tokens);
        const qsizetype after = nextSolid(tokens, close);
        if (after < tokens.size() && !endsFromItem(tokens[after]) && !tokens[after].isSymbol(","))
            continue;
        if (after < tokens.size() && tokens[after].kind == SqlToken::QuotedName)
            continue;
        SqlTokens alias{space(), word(QStringLiteral("subquery_%1").arg(++aliases))};
        if (close + 1 < tokens.size() && !tokens[close + 1].isBlank())
            alias.append(space());
        tokens = replaceRange(tokens, close + 1, close + 1, alias);
    }
    return tokens;
}

// CONCAT takes arguments of any type, so the server cannot infer the type of a bare parameter
// among them; Oracle's || reads it as text.
SqlTokens textOperand(const SqlTokens &operand)
{
    const SqlTokens solid = withoutOuterBlanks(operand);
    if (solid.size() != 1 || solid.first().kind != SqlToken::Parameter)
        return operand;
    SqlTokens cast{word(QStringLiteral("CAST")), symbol("("), solid.first()};
    cast += tokenizeSql(QStringLiteral(" AS TEXT)"));
    return cast;
}

// The operands' texts joined, NULL taken as the empty text; an empty result is NULL.
SqlTokens concatenated(const QList<SqlTokens> &operands)
{
    QList<SqlTokens> texts;
    for (const SqlTokens &operand : operands)
        texts.append(textOperand(operand));
    SqlTokens result{word(QStringLiteral("NULLIF")), symbol("(")};
    result += call(QStringLiteral("CONCAT"), texts);
    result += {symbol(","), space(), stringLiteral(QString())};
    result.append(symbol(")"));
    return result;
}

// The server's names that the dialect asks for, each as one text column.
const char *const functionNamesSql = "SELECT n.nspname || '.' || p.proname FROM pg_proc p "
                                     "JOIN pg_namespace n ON n.oid = p.pronamespace "
                                     "WHERE n.nspname NOT IN ('pg_catalog', 'information_schema')";
// Every name `schema.table` that stands for a temporary table of the session: each schema of
// the database with each of the session's temporary tables.
const char *const sessionTableNamesSql =
    "SELECT n.nspname || '.' || c.relname FROM pg_class c CROSS JOIN pg_namespace n "
    "WHERE c.relnamespace = pg_my_temp_schema() AND c.relkind = 'r' "
    "AND n.nspname NOT LIKE 'pg\\_%' AND n.nspname <> 'information_schema'";
// The words the server reserves, which a name can take only in quotes.
const char *const reservedWordsSql = "SELECT word FROM pg_get_keywords() WHERE catcode = 'R' OR NOT barelabel";
const char *const sequenceNamesSql = "SELECT n.nspname || '.' || c.relname FROM pg_class c "
                                     "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE c.relkind = 'S'";

QSet<QString> serverNames(const QString &connectionName, const char *sql)
{
    QSqlQuery query(QSqlDatabase::database(connectionName, false));
    if (!query.exec(QString::fromLatin1(sql)))
        throw DatabaseError(query.lastError().databaseText());
    QSet<QString> names;
    while (query.next())
        names.insert(query.value(0).toString());
    return names;
}

// A sequence the server does not have fails with Oracle's error, which the module tells
// apart from any other failure; the server would name a missing relation instead.
void requireSequences(const SqlTokens &tokens, const RoutineCheck &sequencesAmong)
{
    if (!sequencesAmong)
        return;
    QSet<QString> named;
    for (const QStringList &parts : namesIn(tokens))
        if (parts.size() >= 2 && parts.last().compare(QLatin1String("NEXTVAL"), Qt::CaseInsensitive) == 0)
            named.insert(parts.mid(0, parts.size() - 1).join(u'.'));
    if (!named.isEmpty() && sequencesAmong(named).size() < named.size())
        throw DatabaseError(QStringLiteral("ORA-02289: sequence does not exist"));
}

void run(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw DatabaseError(query.lastError().databaseText());
}

void requireOrafce(const QSqlDatabase &db)
{
    QSqlQuery query(db);
    if (!query.exec(QStringLiteral("SELECT 1 FROM pg_extension WHERE extname = 'orafce'")))
        throw DatabaseError(query.lastError().databaseText());
    if (!query.next())
        throw DatabaseError(QStringLiteral("The PostgreSQL database lacks the extension orafce, whose Oracle functions "
                                           "and date type the module's statements need (CREATE EXTENSION orafce)"));
}

} // namespace

PostgresDialect::PostgresDialect(ServerObjects server) : m_server(std::move(server)) {}

std::unique_ptr<PostgresDialect> PostgresDialect::attach(const QSqlDatabase &db)
{
    requireOrafce(db);
    // Last on the path: the server's own functions keep their names, orafce adds the
    // overloads that give Oracle's meaning (TRUNC of a date, date + days).
    run(db,
        QStringLiteral("SELECT set_config('search_path', current_setting('search_path') || ', oracle', false) "
                       "WHERE NOT 'oracle' = ANY (current_schemas(false))"));
    const QString connectionName = db.connectionName();
    const auto names = [connectionName](const char *sql) {
        return namesReadOnce([connectionName, sql] { return serverNames(connectionName, sql); });
    };
    return std::make_unique<PostgresDialect>(ServerObjects{names(functionNamesSql), names(sessionTableNamesSql),
                                                           names(sequenceNamesSql), names(reservedWordsSql)});
}

QString PostgresDialect::routineFunctionName(const QStringList &dottedParts)
{
    return (dottedParts.first() + u'.' + dottedParts.mid(1).join(QLatin1String("__"))).toLower();
}

QList<EngineStatement> PostgresDialect::translate(const QString &oracleSql) const
{
    return translateOnce(oracleSql, [this](SqlTokens tokens) { return translateStatement(std::move(tokens)); });
}

EngineStatement PostgresDialect::translateStatement(SqlTokens tokens) const
{
    QVariantMap boundValues;
    tokens = setRole(tokens, QStringLiteral("kelta.set_role"), boundValues);
    refuseUntranslatable(tokens);
    tokens = emptyStringsAsNull(std::move(tokens));
    tokens = concatenation(std::move(tokens), concatenated);
    tokens = decodeAsCase(std::move(tokens));
    tokens = typedNullTests(std::move(tokens));
    tokens = nvlAsCoalesce(std::move(tokens));
    tokens = withoutDual(std::move(tokens));
    tokens = aliasedSubqueries(std::move(tokens));
    tokens = foldedQuotedNames(std::move(tokens), m_server.keywordsAmong);
    tokens = minusAsExcept(std::move(tokens));
    requireSequences(tokens, m_server.sequencesAmong);
    tokens = sequences(std::move(tokens), QStringLiteral("nextval"));
    tokens = routineCalls(std::move(tokens), routineFunctionName, m_server.routinesAmong);
    tokens = sessionTables(std::move(tokens), QStringLiteral("pg_temp"), m_server.sessionTablesAmong);
    tokens = pseudoColumns(std::move(tokens), sysdate, sessionUser);
    tokens = deleteWithFrom(std::move(tokens));
    EngineStatement statement = positionalStatement(std::move(tokens));
    statement.boundValues = std::move(boundValues);
    return statement;
}

QVariant PostgresDialect::toEngine(const QVariant &value) const
{
    // Oracle's dates have no time zone: as text, the server reads the wall-clock time as it
    // is, whatever the session's time zone.
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    default:
        return oracleScalar(value);
    }
}

QVariant PostgresDialect::fromEngine(const QVariant &value, FieldType type) const
{
    if (value.isNull())
        return {};
    // A column of the server's `date` type: Oracle's dates always have a time of day.
    if (value.typeId() == QMetaType::QDate)
        return QDateTime(value.toDate(), QTime(0, 0));
    return type == FieldType::Float ? QVariant(value.toDouble()) : value;
}

namespace {

// The server's type numbers (pg_type.oid) that Qt's driver reads as something other than
// text; it reads every other type, an extension's included, as text.
enum ServerType : Oid {
    Bool = 16,
    Bytea = 17,
    Int8 = 20,
    Int2 = 21,
    Int4 = 23,
    RegProc = 24,
    TransactionId = 28,
    CommandId = 29,
    Float4 = 700,
    Float8 = 701,
    AbsoluteTime = 702,
    RelativeTime = 703,
    Date = 1082,
    Time = 1083,
    Timestamp = 1114,
    TimestampWithZone = 1184,
    TimeWithZone = 1266,
    Bit = 1560,
    VarBit = 1562,
    Numeric = 1700,
    // The driver's own number for object ids (the server's is 26, which it reads as text).
    DriverObjectId = 2278,
};

// The form in which a value of a server type reaches the row store; `Driver` for the types
// only the driver converts.
enum class ValueForm { Text, Integer, Double, Date, Timestamp, Bool, Driver };

ValueForm formOf(Oid type)
{
    switch (type) {
    case Int8:
    case Int2:
    case Int4:
        return ValueForm::Integer;
    case Float4:
    case Float8:
    case Numeric:
        return ValueForm::Double;
    case Date:
        return ValueForm::Date;
    case Timestamp:
        return ValueForm::Timestamp;
    case Bool:
        return ValueForm::Bool;
    case Bytea:
    case RegProc:
    case TransactionId:
    case CommandId:
    case AbsoluteTime:
    case RelativeTime:
    case Time:
    case TimestampWithZone:
    case TimeWithZone:
    case DriverObjectId:
        return ValueForm::Driver;
    default:
        return ValueForm::Text;
    }
}

template <typename Number>
std::optional<Number> numberIn(const char *text, int size)
{
    Number number{};
    const auto [end, error] = std::from_chars(text, text + size, number);
    return error == std::errc() && end == text + size ? std::optional(number) : std::nullopt;
}

// A date and the milliseconds of its day, as the server writes them in ISO style
// (`2026-12-01` or `2026-12-01 10:30:15.123456`) and Qt's driver reads them.
struct WallClock
{
    QDate date;
    int milliseconds = 0;
};

std::optional<WallClock> wallClockIn(const char *text, int size)
{
    if (size < 10 || text[4] != '-' || text[7] != '-')
        return std::nullopt;
    const auto year = numberIn<int>(text, 4), month = numberIn<int>(text + 5, 2), day = numberIn<int>(text + 8, 2);
    const QDate date = year && month && day ? QDate(*year, *month, *day) : QDate();
    if (!date.isValid())
        return std::nullopt;
    if (size == 10)
        return WallClock{date};
    if (size < 19 || text[10] != ' ' || text[13] != ':' || text[16] != ':')
        return std::nullopt;
    const auto hours = numberIn<int>(text + 11, 2), minutes = numberIn<int>(text + 14, 2);
    const auto seconds = numberIn<int>(text + 17, 2);
    const QTime time = hours && minutes && seconds ? QTime(*hours, *minutes, *seconds) : QTime();
    if (!time.isValid())
        return std::nullopt;
    int fractionMilliseconds = 0;
    if (size > 19) {
        // As Qt reads an ISO time: four digits at most, rounded to the millisecond (a rounding
        // up to the next second included).
        const int digits = std::min(size - 20, 4);
        const auto fraction = text[19] == '.' && digits > 0 ? numberIn<int>(text + 20, digits) : std::nullopt;
        if (!fraction)
            return std::nullopt;
        fractionMilliseconds = int(std::lround(*fraction * 1000.0 / std::pow(10.0, digits)));
    }
    return WallClock{date, time.msecsSinceStartOfDay() + fractionMilliseconds};
}

// One value as Qt's driver would give it, in the row store's compact form; false when the
// value is of a form the driver reads otherwise (a date out of the ISO form, say).
bool addValue(RowStore &rows, ValueForm form, const char *text, int size)
{
    switch (form) {
    case ValueForm::Integer:
        if (const auto number = numberIn<qint64>(text, size)) {
            rows.addInteger(*number);
            return true;
        }
        return false;
    case ValueForm::Double:
        if (const auto number = numberIn<double>(text, size)) {
            rows.addDouble(*number);
            return true;
        }
        return false;
    // Dates read back as the driver's values, which go back to the server as dates when a
    // changed row is checked and written.
    case ValueForm::Date:
        if (const auto clock = wallClockIn(text, size)) {
            rows.addDate(clock->date);
            return true;
        }
        return false;
    case ValueForm::Timestamp:
        if (const auto clock = wallClockIn(text, size)) {
            rows.addLocalDateTime(clock->date, clock->milliseconds);
            return true;
        }
        return false;
    case ValueForm::Bool:
        rows.addValue(QVariant(size == 1 && text[0] == 't'));
        return true;
    case ValueForm::Text:
        rows.addText(text, size);
        return true;
    case ValueForm::Driver:
        return false;
    }
    return false;
}

const PGresult *serverResultOf(const QSqlQuery &cursor)
{
    const QVariant handle = cursor.result() ? cursor.result()->handle() : QVariant();
    // Qt's driver hands out its result as `PGresult *`, which names the struct `pg_result`.
    const char *type = handle.typeName();
    if (qstrcmp(type, "pg_result*") != 0 && qstrcmp(type, "PGresult*") != 0)
        return nullptr;
    return *static_cast<PGresult *const *>(handle.constData());
}

// The type of the values Qt's driver makes of a server type: numbers, dates, date-times,
// times and byte strings; text for every other type, an extension's included.
QMetaType driverValueTypeOf(Oid type)
{
    switch (type) {
    case Bool:
        return QMetaType(QMetaType::Bool);
    case Int8:
        return QMetaType(QMetaType::LongLong);
    case Int2:
    case Int4:
    case RegProc:
    case TransactionId:
    case CommandId:
    case DriverObjectId:
        return QMetaType(QMetaType::Int);
    case Float4:
    case Float8:
    case Numeric:
        return QMetaType(QMetaType::Double);
    case AbsoluteTime:
    case RelativeTime:
    case Date:
        return QMetaType(QMetaType::QDate);
    case Time:
    case TimeWithZone:
        return QMetaType(QMetaType::QTime);
    case Timestamp:
    case TimestampWithZone:
        return QMetaType(QMetaType::QDateTime);
    case Bytea:
        return QMetaType(QMetaType::QByteArray);
    default:
        return QMetaType(QMetaType::QString);
    }
}

// A column's length as Qt's driver states it: for a varying or padded text the type's modifier
// less the length word, for a bit string the modifier itself (-1 when there is none).
int driverLengthOf(const LibpqResults &libpq, const PGresult *result, int column)
{
    constexpr int lengthWord = 4;
    const int modifier = libpq.fieldModifier(result, column);
    const Oid type = libpq.fieldType(result, column);
    if (type == Bit || type == VarBit)
        return modifier;
    const int size = libpq.fieldSize(result, column);
    return size == -1 && modifier >= lengthWord ? modifier - lengthWord : size;
}

// The server's whole result behind `cursor`, with the client library that reads it; none for
// a cursor read forward only, which holds one row of the server's at a time.
const PGresult *wholeResultOf(const QSqlQuery &cursor, const LibpqResults *&libpq)
{
    libpq = LibpqResults::loaded();
    return libpq && !cursor.isForwardOnly() ? serverResultOf(cursor) : nullptr;
}

// The most rows of its last run a cursor kept prepared may go on holding, where the driver
// cannot be told to let them go: a long list's rows are not to be held twice.
constexpr int maxHeldRows = 100;

// The server's result behind `cursor` when every column's values can be read from it
// straight; null when the driver must read them.
const PGresult *straightResultOf(const QSqlQuery &cursor, QVarLengthArray<ValueForm, 32> &forms)
{
    const LibpqResults *libpq = nullptr;
    const PGresult *result = wholeResultOf(cursor, libpq);
    if (!result)
        return nullptr;
    forms.resize(libpq->fieldCount(result));
    for (int column = 0; column < forms.size(); ++column) {
        forms[column] = formOf(libpq->fieldType(result, column));
        if (libpq->fieldFormat(result, column) != 0 || forms[column] == ValueForm::Driver)
            return nullptr;
    }
    return result;
}

} // namespace

QList<EngineColumn> PostgresDialect::columns(const QSqlQuery &query, const QString &engineSql) const
{
    const LibpqResults *libpq = nullptr;
    // A cursor read forward only is described by the driver, which leaves the table names out
    // there itself.
    const PGresult *result = wholeResultOf(query, libpq);
    QList<EngineColumn> columns = result ? QList<EngineColumn>() : driverTypedColumns(query.record());
    // Otherwise as the driver describes them, from the server's result: the driver's own
    // description asks the server for the name of each table a column comes from, a round trip
    // for every table new to the connection, and nothing here uses it.
    for (int column = 0; result && column < libpq->fieldCount(result); ++column)
        columns.append(driverTypedColumn(QString::fromUtf8(libpq->fieldName(result, column)),
                                         driverValueTypeOf(libpq->fieldType(result, column)),
                                         driverLengthOf(*libpq, result, column)));
    for (EngineColumn &column : columns)
        column.name = oracleColumnName(column.name, engineSql);
    return columns;
}

bool PostgresDialect::readsStraight(const QSqlQuery &cursor)
{
    QVarLengthArray<ValueForm, 32> forms;
    return straightResultOf(cursor, forms) != nullptr;
}

bool PostgresDialect::letRowsGo(QSqlQuery &cursor) const
{
    const int rows = cursor.size();
    cursor.nextResult();
    cursor.finish();
    return !serverResultOf(cursor) || rows <= maxHeldRows;
}

void PostgresDialect::readRows(QSqlQuery &cursor, RowStore &rows) const
{
    QVarLengthArray<ValueForm, 32> forms;
    const PGresult *result = straightResultOf(cursor, forms);
    if (!result)
        return SqlDialect::readRows(cursor, rows);
    const LibpqResults *libpq = LibpqResults::loaded();
    const int count = libpq->rowCount(result);
    for (int row = 0; row < count; ++row) {
        for (int column = 0; column < forms.size(); ++column) {
            if (libpq->isNull(result, row, column)) {
                rows.addNull();
                continue;
            }
            const char *text = libpq->value(result, row, column);
            const int size = libpq->length(result, row, column);
            if (!addValue(rows, forms[column], text, size)) {
                cursor.seek(row);
                rows.addValue(cursor.value(column));
            }
        }
        rows.endRow();
    }
}
