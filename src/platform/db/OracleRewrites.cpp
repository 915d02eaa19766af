#include "platform/db/OracleRewrites.h"

#include "platform/db/DatabaseError.h"
#include "platform/db/SqlOperands.h"

#include <QRegularExpression>

#include <optional>

namespace OracleRewrites {
namespace {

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

bool isPlainIdentifier(const QString &name)
{
    static const QRegularExpression identifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_$#]*$"));
    return identifier.match(name).hasMatch();
}

} // namespace

SqlToken word(const QString &text) { return {SqlToken::Word, text}; }
SqlToken symbol(const char *text) { return {SqlToken::Symbol, QString::fromLatin1(text)}; }
SqlToken space() { return {SqlToken::Space, QStringLiteral(" ")}; }

SqlToken stringLiteral(const QString &text)
{
    QString escaped = text;
    escaped.replace(u'\'', QLatin1String("''"));
    return {SqlToken::String, u'\'' + escaped + u'\''};
}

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

SqlTokens withoutOuterBlanks(const SqlTokens &tokens)
{
    const qsizetype first = nextSolid(tokens, -1);
    const qsizetype last = previousSolid(tokens, tokens.size());
    return first <= last ? tokens.mid(first, last - first + 1) : SqlTokens{};
}

SqlTokens call(const QString &function, const QList<SqlTokens> &arguments)
{
    SqlTokens tokens{word(function), symbol("(")};
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        if (i > 0)
            tokens += {symbol(","), space()};
        tokens += withoutOuterBlanks(arguments[i]);
    }
    tokens.append(symbol(")"));
    return tokens;
}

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

SqlTokens withoutRowLock(SqlTokens tokens)
{
    const qsizetype last = previousSolid(tokens, tokens.size());
    const qsizetype before = last > 0 ? previousSolid(tokens, last) : -1;
    if (before < 0 || !tokens[before].isWord("FOR") || !tokens[last].isWord("UPDATE"))
        return tokens;
    return tokens.mid(0, previousSolid(tokens, before) + 1);
}

SqlTokens pseudoColumns(SqlTokens tokens, const QString &sysdate, const QString &user)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (followsDot(tokens, i) || followedByParenthesis(tokens, i))
            continue;
        if (tokens[i].isWord("SYSDATE"))
            tokens[i] = word(sysdate);
        else if (tokens[i].isWord("USER"))
            tokens[i] = word(user);
    }
    return tokens;
}

SqlTokens sequences(SqlTokens tokens, const QString &function)
{
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != SqlToken::Word || followsDot(tokens, i))
            continue;
        const DottedName name = dottedNameAt(tokens, i);
        if (name.parts.size() < 2 || name.parts.last().compare(QLatin1String("NEXTVAL"), Qt::CaseInsensitive) != 0)
            continue;
        const QString sequence = name.parts.mid(0, name.parts.size() - 1).join(u'.');
        tokens = replaceRange(tokens, i, name.end, {word(function), symbol("("), stringLiteral(sequence), symbol(")")});
    }
    return tokens;
}

// The whole rest of the statement is the password (a quoted name when it holds blanks, quotes
// or dashes). The result column is named so that the password never shows in a column header.
SqlTokens setRole(const SqlTokens &tokens, const QString &function, QVariantMap &boundValues)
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
    const QString role = QStringLiteral("set_role_name");
    const QString secret = QStringLiteral("set_role_password");
    boundValues.insert(role, unquote(tokens[solid[2]]));
    boundValues.insert(secret, password);
    SqlTokens result{word(QStringLiteral("SELECT")), space()};
    result +=
        call(function, {{SqlToken{SqlToken::Parameter, u':' + role}}, {SqlToken{SqlToken::Parameter, u':' + secret}}});
    result += {space(), word(QStringLiteral("AS")), space(), word(QStringLiteral("set_role"))};
    return result;
}

SqlTokens concatenation(SqlTokens tokens, const std::function<SqlTokens(const QList<SqlTokens> &)> &concatenate)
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
        tokens = replaceRange(tokens, start, end, concatenate(operands));
        bar = start;
    }
    return tokens;
}

SqlTokens routineCalls(SqlTokens tokens, const std::function<QString(const QStringList &)> &functionName,
                       const RoutineCheck &routinesAmong)
{
    // One look at the engine's functions for all the names: a statement names dozens of
    // columns as alias.column, and each look costs the engine's whole list of functions.
    QSet<QString> candidates;
    for (const QStringList &parts : namesIn(tokens))
        if (parts.size() >= 2)
            candidates.insert(functionName(parts));
    const QSet<QString> routines = candidates.isEmpty() ? QSet<QString>() : routinesAmong(candidates);
    for (qsizetype i = 0; i < tokens.size(); ++i) {
        if (tokens[i].kind != SqlToken::Word || followsDot(tokens, i))
            continue;
        const DottedName name = dottedNameAt(tokens, i);
        if (name.parts.size() < 2)
            continue;
        const QString function = functionName(name.parts);
        if (!routines.contains(function)) {
            i = name.end - 1;
            continue;
        }
        SqlTokens routine{word(function)};
        if (!followedByParenthesis(tokens, name.end - 1))
            routine += {symbol("("), symbol(")")};
        tokens = replaceRange(tokens, i, name.end, routine);
    }
    return tokens;
}

RoutineCheck namesReadOnce(std::function<QSet<QString>()> read)
{
    return [read = std::move(read), known = std::optional<QSet<QString>>()](const QSet<QString> &names) mutable {
        if (!known)
            known = read();
        QSet<QString> found;
        for (const QString &name : names)
            if (known->contains(name.toLower()))
                found.insert(name);
        return found;
    };
}

SqlTokens sessionTables(SqlTokens tokens, const QString &temporarySchema, const SessionTableCheck &sessionTablesAmong)
{
    if (!sessionTablesAmong)
        return tokens;
    QSet<QString> tableNames;
    for (const QStringList &parts : namesIn(tokens))
        if (parts.size() == 2)
            tableNames.insert(parts.join(u'.'));
    const QSet<QString> sessionTables = tableNames.isEmpty() ? QSet<QString>() : sessionTablesAmong(tableNames);
    for (qsizetype i = 0; i < tokens.size() && !sessionTables.isEmpty(); ++i) {
        if (tokens[i].kind != SqlToken::Word || followsDot(tokens, i))
            continue;
        const DottedName name = dottedNameAt(tokens, i);
        if (name.parts.size() == 2 && sessionTables.contains(name.parts.join(u'.')))
            tokens = replaceRange(tokens, i, i + 1, {word(temporarySchema)});
        i = name.end - 1;
    }
    return tokens;
}

EngineStatement positionalStatement(SqlTokens tokens)
{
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

QString oracleColumnName(const QString &engineName, const QString &engineSql)
{
    if (isPlainIdentifier(engineName) && !engineSql.contains(u'"' + engineName + u'"'))
        return engineName.toUpper();
    return engineName;
}

} // namespace OracleRewrites
