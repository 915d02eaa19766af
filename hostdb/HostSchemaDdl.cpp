#include "hostdb/HostSchemaDdl.h"

#include "hostdb/HostDatabase.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/EmbeddedDatabase.h"

#include <QRegularExpression>

namespace HostSchemaDdl {
namespace {

// The script without its `--` comments (a quote inside a comment must not open a string).
QString withoutComments(const QString &script)
{
    QString text;
    bool inString = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!inString && c == u'-' && script.mid(i, 2) == QLatin1String("--")) {
            i = script.indexOf(u'\n', i);
            if (i < 0)
                break;
            text.append(u'\n');
            continue;
        }
        if (c == u'\'')
            inString = !inString;
        text.append(c);
    }
    return text;
}

// The parts of `text` between the separators that stand outside strings and parentheses.
QStringList splitOutside(const QString &text, QChar separator)
{
    QStringList parts;
    QString part;
    bool inString = false;
    int depth = 0;
    for (const QChar c : text) {
        if (c == u'\'')
            inString = !inString;
        else if (!inString && c == u'(')
            ++depth;
        else if (!inString && c == u')')
            --depth;
        if (!inString && depth == 0 && c == separator) {
            parts.append(part.trimmed());
            part.clear();
        } else {
            part.append(c);
        }
    }
    parts.append(part.trimmed());
    parts.removeAll(QString());
    return parts;
}

QString postgresType(const QString &type, const QString &arguments)
{
    const QString name = type.toUpper();
    if (name == QLatin1String("NUMBER"))
        return QStringLiteral("numeric") + arguments;
    if (name == QLatin1String("VARCHAR2"))
        return QStringLiteral("varchar") + arguments;
    // orafce's date keeps Oracle's meaning: the time of day, and `date + n` days.
    if (name == QLatin1String("DATE") && arguments.isEmpty())
        return QStringLiteral("oracle.date");
    if (name == QLatin1String("BLOB") && arguments.isEmpty())
        return QStringLiteral("bytea");
    throw DatabaseError(QStringLiteral("The column type %1%2 has no PostgreSQL type").arg(type, arguments));
}

// A reference names a table of the same schema, as the embedded engine requires.
QString qualifiedReferences(const QString &schema, QString text)
{
    static const QRegularExpression reference(QStringLiteral("\\bREFERENCES\\s+(\\w+)\\s*\\("),
                                              QRegularExpression::CaseInsensitiveOption);
    return text.replace(reference, QStringLiteral("REFERENCES %1.\\1 (").arg(schema));
}

QString tableElement(const QString &schema, const QString &element)
{
    static const QRegularExpression constraint(QStringLiteral("^(PRIMARY|FOREIGN|UNIQUE|CHECK|CONSTRAINT)\\b"),
                                               QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression column(QStringLiteral("^(\\w+)\\s+(\\w+)(\\s*\\([\\d\\s,]+\\))?(.*)$"),
                                           QRegularExpression::DotMatchesEverythingOption);
    if (constraint.match(element).hasMatch())
        return qualifiedReferences(schema, element);
    const auto match = column.match(element);
    if (!match.hasMatch())
        throw DatabaseError(QStringLiteral("Unreadable column definition: %1").arg(element));
    const QString arguments = match.captured(3).remove(QRegularExpression(QStringLiteral("\\s")));
    return QStringLiteral("%1 %2%3").arg(match.captured(1), postgresType(match.captured(2), arguments),
                                         qualifiedReferences(schema, match.captured(4)));
}

QString createTable(const QString &schema, const QString &table, const QString &body)
{
    QStringList elements;
    for (const QString &element : splitOutside(body, u','))
        elements.append(tableElement(schema, element.simplified()));
    return QStringLiteral("CREATE TABLE %1.%2 (%3)").arg(schema, table, elements.join(QLatin1String(", ")));
}

// The embedded engine names the index by its schema; PostgreSQL names the table instead. A
// partial index keeps its condition, which both engines read alike.
QString createIndex(const QString &unique, const QString &schema, const QString &index, const QString &table,
                    const QString &columns, const QString &condition)
{
    return QStringLiteral("CREATE %1INDEX %2 ON %3.%4 (%5)%6")
        .arg(unique.isEmpty() ? QString() : QStringLiteral("UNIQUE "), index, schema, table, columns.simplified(),
             condition.simplified().prepend(condition.isEmpty() ? QString() : QStringLiteral(" ")));
}

// The embedded engine keeps a sequence as a row of its schema's `sequence_state` table; the
// server has sequences of its own, which drawing a number from does not lock a table.
QString createSequence(const QString &schema, const QString &sequence, qint64 lastValue, qint64 increment)
{
    return QStringLiteral("CREATE SEQUENCE %1.%2 INCREMENT BY %3 START WITH %4")
        .arg(schema, sequence)
        .arg(increment)
        .arg(lastValue + increment);
}

} // namespace

Translation toPostgres(const QString &schema, const QString &script)
{
    static const QRegularExpression table(QStringLiteral("^CREATE\\s+TABLE\\s+(\\w+)\\.(\\w+)\\s*\\((.*)\\)$"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression index(
        QStringLiteral(
            "^CREATE\\s+(UNIQUE\\s+)?INDEX\\s+(\\w+)\\.(\\w+)\\s+ON\\s+(\\w+)\\s*\\(([^)]*)\\)(\\s+WHERE\\s.*)?$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression sequence(
        QStringLiteral("^INSERT\\s+INTO\\s+(\\w+)\\.sequence_state\\s*\\(\\s*sequence_name\\s*,\\s*last_value\\s*,"
                       "\\s*increment_by\\s*\\)\\s*VALUES\\s*\\(\\s*'(\\w+)'\\s*,\\s*(\\d+)\\s*,\\s*(\\d+)\\s*\\)$"),
        QRegularExpression::CaseInsensitiveOption);
    Translation translation;
    translation.statements.append(QStringLiteral("CREATE SCHEMA %1").arg(schema));
    for (const QString &statement : splitOutside(withoutComments(script), u';')) {
        if (const auto match = table.match(statement); match.hasMatch())
            translation.statements.append(createTable(match.captured(1), match.captured(2), match.captured(3)));
        else if (const auto match = index.match(statement); match.hasMatch())
            translation.statements.append(createIndex(match.captured(1), match.captured(2), match.captured(3),
                                                      match.captured(4), match.captured(5), match.captured(6)));
        else if (const auto match = sequence.match(statement); match.hasMatch())
            translation.statements.append(createSequence(
                match.captured(1), match.captured(2), match.captured(3).toLongLong(), match.captured(4).toLongLong()));
        else
            translation.leftOut.append(statement.simplified());
    }
    return translation;
}

Translation hostSchemasOnPostgres()
{
    Translation all;
    for (const QString &schema : EmbeddedDatabase::schemaNames()) {
        const Translation translation = toPostgres(schema, HostDatabase::script(schema + QLatin1String(".sql")));
        all.statements += translation.statements;
        all.leftOut += translation.leftOut;
    }
    return all;
}

} // namespace HostSchemaDdl
