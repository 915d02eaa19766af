#include "platform/db/SqliteDialect.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/DayNumber.h"
#include "platform/db/OracleFunctions.h"
#include "platform/db/OracleRewrites.h"
#include "platform/db/RowStore.h"
#include "platform/db/SqlOperands.h"
#include "platform/db/SqliteEngine.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QSqlResult>

#include <sqlite3.h>

using namespace OracleRewrites;

namespace {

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
        tokens =
            replaceRange(tokens, start, end, call(QStringLiteral("ora_divisor"), {tokens.mid(start, end - start)}));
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
                              call(QStringLiteral("ora_trim"), {{stringLiteral(mode)}, character, source}));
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

// The length in `VARCHAR2(500)`; 0 for a type without one.
int declaredLength(const QString &declaredType)
{
    static const QRegularExpression length(QStringLiteral("^\\w*CHAR\\w*\\s*\\(\\s*(\\d+)"));
    const QRegularExpressionMatch match = length.match(declaredType);
    return match.hasMatch() ? match.captured(1).toInt() : 0;
}

// The engine's statement under an executed query of Qt's driver.
sqlite3_stmt *statementOf(const QSqlQuery &query)
{
    const QVariant handle = query.result()->handle();
    return handle.isValid() ? *static_cast<sqlite3_stmt *const *>(handle.constData()) : nullptr;
}

// Whether `schema.table` names a temporary table of the connection while that schema is
// attached. Asked of the engine's schema in memory: a statement per look would cost a
// noticeable part of opening a window, which translates its statements then.
bool isSessionTable(sqlite3 *engine, const QString &dottedName)
{
    const QByteArray schema = dottedName.section(u'.', 0, 0).toUtf8();
    const QByteArray table = dottedName.section(u'.', 1).toUtf8();
    return sqlite3_db_filename(engine, schema.constData()) != nullptr
        && sqlite3_table_column_metadata(engine, "temp", table.constData(), nullptr, nullptr, nullptr, nullptr, nullptr,
                                         nullptr)
        == SQLITE_OK;
}

QSet<QString> sessionTablesAmong(sqlite3 *engine, const QSet<QString> &dottedNames)
{
    QSet<QString> found;
    for (const QString &name : dottedNames)
        if (isSessionTable(engine, name))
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
    if (!OracleFunctions::areRegisteredOn(engine))
        OracleFunctions::registerOn(engine, db.userName());
    sqlite3_exec(engine, "PRAGMA case_sensitive_like = ON; PRAGMA foreign_keys = ON;", nullptr, nullptr, nullptr);
    // A double-quoted word is always a name, as in Oracle; never a string when no column
    // has that name.
    sqlite3_db_config(engine, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(engine, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // Reading the engine's list of functions costs a statement's time.
    return std::make_unique<SqliteDialect>(
        namesReadOnce([engine] { return OracleFunctions::names(engine); }),
        [engine](const QSet<QString> &dottedNames) { return sessionTablesAmong(engine, dottedNames); });
}

QString SqliteDialect::routineFunctionName(const QStringList &dottedParts)
{
    return dottedParts.join(QLatin1String("__")).toLower();
}

QList<EngineStatement> SqliteDialect::translate(const QString &oracleSql) const
{
    return translateOnce(oracleSql, [this](SqlTokens tokens) { return translateStatement(std::move(tokens)); });
}

EngineStatement SqliteDialect::translateStatement(SqlTokens tokens) const
{
    QVariantMap boundValues;
    tokens = setRole(tokens, QStringLiteral("set_role"), boundValues);
    tokens = emptyStringsAsNull(std::move(tokens));
    tokens = blankPaddedLiterals(std::move(tokens));
    tokens = trimFrom(std::move(tokens));
    tokens = decimalDivision(std::move(tokens));
    tokens = concatenation(std::move(tokens), [](const QList<SqlTokens> &operands) {
        return call(QStringLiteral("ora_concat"), operands);
    });
    tokens = minusAsExcept(std::move(tokens));
    tokens = sequences(std::move(tokens), QStringLiteral("ora_nextval"));
    tokens = routineCalls(std::move(tokens), routineFunctionName, m_routinesAmong);
    tokens = sessionTables(std::move(tokens), QStringLiteral("temp"), m_sessionTablesAmong);
    tokens = pseudoColumns(std::move(tokens), QStringLiteral("ora_sysdate()"), QStringLiteral("ora_user()"));
    tokens = deleteWithFrom(std::move(tokens));
    tokens = withoutRowLock(std::move(tokens));
    EngineStatement statement = positionalStatement(std::move(tokens));
    statement.boundValues = std::move(boundValues);
    return statement;
}

QVariant SqliteDialect::toEngine(const QVariant &value) const
{
    switch (value.typeId()) {
    case QMetaType::QDateTime:
        return DayNumber::fromDateTime(value.toDateTime());
    case QMetaType::QDate:
        return DayNumber::fromDate(value.toDate());
    case QMetaType::QString:
        // Qt's driver binds text as UTF-16, from which the engine drops one leading U+FEFF as
        // a byte-order mark: a text that begins with that character gets one more to drop.
        if (value.toString().startsWith(QChar(0xFEFF)))
            return QString(QChar(0xFEFF)) + value.toString();
        return oracleScalar(value);
    default:
        return oracleScalar(value);
    }
}

QList<EngineColumn> SqliteDialect::columns(const QSqlQuery &query, const QString &engineSql) const
{
    sqlite3_stmt *statement = statementOf(query);
    const QSqlRecord record = query.record();
    QList<EngineColumn> result;
    for (int i = 0; i < record.count(); ++i) {
        const QString name = oracleColumnName(record.fieldName(i), engineSql);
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
            // One call into the engine per value: each of its column calls checks the
            // statement anew, which was a fifth of reading a list. The connection is used by
            // this thread only, so the value needs no protecting.
            sqlite3_value *value = sqlite3_column_value(statement, i);
            switch (sqlite3_value_type(value)) {
            case SQLITE_NULL:
                rows.addNull();
                break;
            case SQLITE_INTEGER:
                rows.addInteger(sqlite3_value_int64(value));
                break;
            case SQLITE_FLOAT:
                rows.addDouble(sqlite3_value_double(value));
                break;
            case SQLITE_BLOB: {
                const void *blob = sqlite3_value_blob(value);
                rows.addBlob(blob, sqlite3_value_bytes(value));
                break;
            }
            default: {
                // The text first: its length is the one of the text as returned.
                const auto *text = reinterpret_cast<const char *>(sqlite3_value_text(value));
                rows.addText(text, sqlite3_value_bytes(value));
            }
            }
        }
        rows.endRow();
    }
    if (result != SQLITE_DONE)
        throw DatabaseError(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(statement))));
}
