#pragma once

#include <QList>
#include <QString>

// A lexical view of one SQL text, enough to rewrite it safely: string literals, quoted
// names and comments are single tokens, so no rule ever touches what they contain.
struct SqlToken
{
    enum Kind { Space, Comment, String, QuotedName, Word, Number, Parameter, Symbol };

    Kind kind;
    QString text;

    bool isWord(const char *upperCaseWord) const
    {
        return kind == Word && text.compare(QLatin1String(upperCaseWord), Qt::CaseInsensitive) == 0;
    }
    bool isSymbol(const char *symbol) const { return kind == Symbol && text == QLatin1String(symbol); }
    bool isBlank() const { return kind == Space || kind == Comment; }
    // A bind parameter's name without the colon.
    QString parameterName() const { return text.mid(1); }
};

using SqlTokens = QList<SqlToken>;

SqlTokens tokenizeSql(const QString &sql);
QString joinSql(const SqlTokens &tokens);

// Index of the next token after `from` that is not blank, or tokens.size().
qsizetype nextSolid(const SqlTokens &tokens, qsizetype from);
// Index of the previous token before `from` that is not blank, or -1.
qsizetype previousSolid(const SqlTokens &tokens, qsizetype from);

// The names of the bind parameters in order of first appearance, compared without case.
QStringList sqlParameterNames(const SqlTokens &tokens);
