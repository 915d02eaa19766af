/*
 * Cuts SQL text into tokens and gives helpers for walking over them. tokenizeSql asks classify for
 * the kind and length at each position, and every character lands in exactly one token, so joinSql
 * restores the text as it was. No input is refused: an unclosed quote or comment runs to the end
 * of the text, and an unknown character becomes a symbol of its own.
 */
#include "platform/db/SqlLexer.h"

namespace {

bool isWordStart(QChar c) { return c.isLetter() || c == u'_'; }
bool isWordChar(QChar c) { return c.isLetterOrNumber() || c == u'_' || c == u'$' || c == u'#'; }

// Length of a run that ends at the first `close` (quote doubling continues the run).
qsizetype quotedLength(const QString &sql, qsizetype start, QChar quote)
{
    // For 'a''b' the doubled quote in the middle is stepped over as a pair, and the run is 6
    // characters long, both outer quotes included.
    qsizetype i = start + 1;
    while (i < sql.size()) {
        if (sql[i] == quote) {
            if (i + 1 < sql.size() && sql[i + 1] == quote) {
                i += 2;
                continue;
            }
            return i + 1 - start;
        }
        ++i;
    }
    return sql.size() - start;
}

qsizetype runLength(const QString &sql, qsizetype start, bool (*accept)(QChar))
{
    qsizetype i = start;
    while (i < sql.size() && accept(sql[i]))
        ++i;
    return i - start;
}

// Each branch must set a length of at least 1, or tokenizeSql would never advance. Comments are
// tested before symbols, since their first characters would otherwise pass as operators.
SqlToken::Kind classify(const QString &sql, qsizetype i, qsizetype &length)
{
    const QChar c = sql[i];
    const QChar next = i + 1 < sql.size() ? sql[i + 1] : QChar();
    if (c.isSpace()) {
        length = runLength(sql, i, [](QChar ch) { return ch.isSpace(); });
        return SqlToken::Space;
    }
    if (c == u'-' && next == u'-') {
        // The newline stays outside the comment and begins the next space token.
        const qsizetype end = sql.indexOf(u'\n', i);
        length = (end < 0 ? sql.size() : end) - i;
        return SqlToken::Comment;
    }
    if (c == u'/' && next == u'*') {
        const qsizetype end = sql.indexOf(QLatin1String("*/"), i + 2);
        length = (end < 0 ? sql.size() : end + 2) - i;
        return SqlToken::Comment;
    }
    if (c == u'\'') {
        length = quotedLength(sql, i, c);
        return SqlToken::String;
    }
    if (c == u'"') {
        length = quotedLength(sql, i, c);
        return SqlToken::QuotedName;
    }
    // Leaves := and :: alone. In x::date the first colon fails on the character after it and the
    // second on the one before it, so date is not taken for a parameter. A digit may follow the
    // colon, as in :1.
    if (c == u':' && next != u':' && next != u'=' && !next.isNull() && isWordChar(next)
        && (i == 0 || sql[i - 1] != u':')) {
        length = 1 + runLength(sql, i + 1, isWordChar);
        return SqlToken::Parameter;
    }
    if (isWordStart(c)) {
        length = runLength(sql, i, isWordChar);
        return SqlToken::Word;
    }
    if (c.isDigit() || (c == u'.' && next.isDigit())) {
        // Takes digits and dots only: 1.5 is one token, while 1e5 becomes the number 1 and the
        // word e5.
        length = runLength(sql, i, [](QChar ch) { return ch.isDigit() || ch == u'.'; });
        return SqlToken::Number;
    }
    static const QLatin1String pairs[] = {QLatin1String("||"), QLatin1String("<="), QLatin1String(">="),
                                          QLatin1String("<>"), QLatin1String("!="), QLatin1String(":=")};
    for (const auto &pair : pairs) {
        if (QStringView(sql).mid(i, 2) == pair) {
            length = 2;
            return SqlToken::Symbol;
        }
    }
    length = 1;
    return SqlToken::Symbol;
}

} // namespace

SqlTokens tokenizeSql(const QString &sql)
{
    SqlTokens tokens;
    qsizetype i = 0;
    while (i < sql.size()) {
        qsizetype length = 0;
        const SqlToken::Kind kind = classify(sql, i, length);
        tokens.append({kind, sql.mid(i, length)});
        i += length;
    }
    return tokens;
}

QString joinSql(const SqlTokens &tokens)
{
    QString sql;
    for (const SqlToken &token : tokens)
        sql += token.text;
    return sql;
}

// Gives tokens.size() when only blanks follow, so check the result before indexing; a `from` of -1
// finds the first solid token.
qsizetype nextSolid(const SqlTokens &tokens, qsizetype from)
{
    qsizetype i = from + 1;
    while (i < tokens.size() && tokens[i].isBlank())
        ++i;
    return i;
}

// Gives -1 when only blanks come before; a `from` of tokens.size() finds the last solid token.
qsizetype previousSolid(const SqlTokens &tokens, qsizetype from)
{
    qsizetype i = from - 1;
    while (i >= 0 && tokens[i].isBlank())
        --i;
    return i;
}

// Lists each name once, in order of first use and with that spelling: :Empresa followed by
// :EMPRESA gives one entry. Positional binding needs an entry per occurrence, which this list does
// not hold.
QStringList sqlParameterNames(const SqlTokens &tokens)
{
    QStringList names;
    for (const SqlToken &token : tokens) {
        if (token.kind != SqlToken::Parameter)
            continue;
        const QString name = token.parameterName();
        bool known = false;
        for (const QString &seen : names)
            known = known || seen.compare(name, Qt::CaseInsensitive) == 0;
        if (!known)
            names.append(name);
    }
    return names;
}
