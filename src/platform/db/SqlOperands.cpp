#include "platform/db/SqlOperands.h"

#include <QSet>

namespace SqlOperands {
namespace {

// Words that stand before an operand or a parenthesis without being a name or a function.
bool isKeyword(const SqlToken &token)
{
    static const QSet<QString> keywords{
        "SELECT",  "WHERE", "AND",       "OR",     "NOT",   "IN",       "EXISTS", "THEN",   "ELSE",  "WHEN",
        "ON",      "BY",    "VALUES",    "AS",     "FROM",  "SET",      "CASE",   "HAVING", "LIKE",  "IS",
        "BETWEEN", "ALL",   "ANY",       "SOME",   "UNION", "DISTINCT", "RETURN", "INTO",   "USING", "PRIOR",
        "EXCEPT",  "MINUS", "INTERSECT", "ESCAPE", "JOIN",  "WITH",     "END"};
    return token.kind == SqlToken::Word && keywords.contains(token.text.toUpper());
}

bool isName(const SqlToken &token)
{
    return (token.kind == SqlToken::Word && !isKeyword(token)) || token.kind == SqlToken::QuotedName;
}

bool isValue(const SqlToken &token)
{
    return token.kind == SqlToken::Number || token.kind == SqlToken::String || token.kind == SqlToken::Parameter;
}

bool isSign(const SqlToken &token) { return token.isSymbol("-") || token.isSymbol("+"); }

bool isMultiplicative(const SqlToken &token) { return token.isSymbol("*") || token.isSymbol("/"); }

qsizetype openingParenthesis(const SqlTokens &tokens, qsizetype close)
{
    int depth = 0;
    for (qsizetype i = close; i >= 0; --i) {
        depth += tokens[i].isSymbol(")") ? 1 : tokens[i].isSymbol("(") ? -1 : 0;
        if (depth == 0)
            return i;
    }
    return -1;
}

// CASE ... END pairs, nested.
qsizetype matchingEnd(const SqlTokens &tokens, qsizetype caseIndex)
{
    int depth = 0;
    for (qsizetype i = caseIndex; i < tokens.size(); ++i) {
        depth += tokens[i].isWord("CASE") ? 1 : tokens[i].isWord("END") ? -1 : 0;
        if (depth == 0)
            return i;
    }
    return -1;
}

qsizetype matchingCase(const SqlTokens &tokens, qsizetype endIndex)
{
    int depth = 0;
    for (qsizetype i = endIndex; i >= 0; --i) {
        depth += tokens[i].isWord("END") ? 1 : tokens[i].isWord("CASE") ? -1 : 0;
        if (depth == 0)
            return i;
    }
    return -1;
}

// A dotted name is written without blanks around its dots.
qsizetype dottedNameEnd(const SqlTokens &tokens, qsizetype start)
{
    qsizetype end = start + 1;
    while (end + 1 < tokens.size() && tokens[end].isSymbol(".") && isName(tokens[end + 1]))
        end += 2;
    return end;
}

qsizetype dottedNameStart(const SqlTokens &tokens, qsizetype last)
{
    qsizetype start = last;
    while (start >= 2 && tokens[start - 1].isSymbol(".") && isName(tokens[start - 2]))
        start -= 2;
    return start;
}

} // namespace

qsizetype closingParenthesis(const SqlTokens &tokens, qsizetype open)
{
    int depth = 0;
    for (qsizetype i = open; i < tokens.size(); ++i) {
        depth += tokens[i].isSymbol("(") ? 1 : tokens[i].isSymbol(")") ? -1 : 0;
        if (depth == 0)
            return i;
    }
    return -1;
}

bool endsOperand(const SqlTokens &tokens, qsizetype index)
{
    if (index < 0 || index >= tokens.size())
        return false;
    const SqlToken &token = tokens[index];
    return isValue(token) || isName(token) || token.isSymbol(")") || token.isWord("END");
}

qsizetype operandEnd(const SqlTokens &tokens, qsizetype start)
{
    qsizetype i = start;
    while (i < tokens.size() && isSign(tokens[i]))
        i = nextSolid(tokens, i);
    if (i >= tokens.size())
        return -1;
    const SqlToken &token = tokens[i];
    if (token.isSymbol("(")) {
        const qsizetype close = closingParenthesis(tokens, i);
        return close < 0 ? -1 : close + 1;
    }
    if (token.isWord("CASE")) {
        const qsizetype end = matchingEnd(tokens, i);
        return end < 0 ? -1 : end + 1;
    }
    if (isValue(token))
        return i + 1;
    if (!isName(token))
        return -1;
    const qsizetype nameEnd = dottedNameEnd(tokens, i);
    const qsizetype after = nextSolid(tokens, nameEnd - 1);
    if (after < tokens.size() && tokens[after].isSymbol("(")) {
        const qsizetype close = closingParenthesis(tokens, after);
        return close < 0 ? -1 : close + 1;
    }
    return nameEnd;
}

qsizetype operandStart(const SqlTokens &tokens, qsizetype last)
{
    if (last < 0 || last >= tokens.size())
        return -1;
    const SqlToken &token = tokens[last];
    qsizetype start = -1;
    if (token.isSymbol(")")) {
        start = openingParenthesis(tokens, last);
        const qsizetype before = start < 0 ? -1 : previousSolid(tokens, start);
        if (before >= 0 && isName(tokens[before]))
            start = dottedNameStart(tokens, before);
    } else if (token.isWord("END")) {
        start = matchingCase(tokens, last);
    } else if (isValue(token)) {
        start = last;
    } else if (isName(token)) {
        start = dottedNameStart(tokens, last);
    }
    if (start < 0)
        return -1;
    // Unary signs: a sign that follows no operand.
    for (qsizetype sign = previousSolid(tokens, start);
         sign >= 0 && isSign(tokens[sign]) && !endsOperand(tokens, previousSolid(tokens, sign));
         sign = previousSolid(tokens, sign))
        start = sign;
    return start;
}

qsizetype termEnd(const SqlTokens &tokens, qsizetype start)
{
    qsizetype end = operandEnd(tokens, start);
    while (end > 0) {
        const qsizetype op = nextSolid(tokens, end - 1);
        if (op >= tokens.size() || !isMultiplicative(tokens[op]))
            break;
        const qsizetype next = operandEnd(tokens, nextSolid(tokens, op));
        if (next < 0)
            break;
        end = next;
    }
    return end;
}

qsizetype termStart(const SqlTokens &tokens, qsizetype last)
{
    qsizetype start = operandStart(tokens, last);
    while (start >= 0) {
        const qsizetype op = previousSolid(tokens, start);
        if (op < 0 || !isMultiplicative(tokens[op]))
            break;
        const qsizetype previous = operandStart(tokens, previousSolid(tokens, op));
        if (previous < 0)
            break;
        start = previous;
    }
    return start;
}

} // namespace SqlOperands
