/*
 * Rewrites the embedded engine's SQL scripts as PostgreSQL statements. A script loses its comments
 * and is cut at the semicolons outside strings and parentheses; each piece is matched against
 * patterns whose captures are put together again in the server's syntax. Trigger scripts are
 * matched whole instead, as their bodies hold semicolons. What fits no pattern is handed back in
 * leftOut by toPostgres, while the trigger and session translations throw a DatabaseError.
 * Statements come out in script order, after the CREATE SCHEMA of their script, and have to be run
 * in that order.
 */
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
    // A doubled quote inside a string toggles this twice and so leaves the scan inside the string,
    // as SQL reads it.
    bool inString = false;
    for (qsizetype i = 0; i < script.size(); ++i) {
        const QChar c = script.at(i);
        if (!inString && c == u'-' && script.mid(i, 2) == QLatin1String("--")) {
            // The jump lands on the newline that ends the comment, which is kept so that the words
            // on either side stay apart. A comment on the last line may have no newline: indexOf
            // then gives -1 and the scan ends.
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
    // With a comma as separator, 'total NUMBER(10,2), nome VARCHAR2(40)' gives two parts, not
    // three. Parentheses count only outside strings, so one within a literal does not change the
    // depth.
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
    // Drops the empty piece left after a script's closing semicolon, which would otherwise match
    // no pattern.
    parts.removeAll(QString());
    return parts;
}

QString postgresType(const QString &type, const QString &arguments)
{
    // The arguments arrive without blanks, or empty, so NUMBER(10, 2) becomes numeric(10,2) and a
    // bare NUMBER becomes numeric. A type not listed stops the translation rather than reach the
    // server under its old name.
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
    // In kelta_ven, REFERENCES cliente (id) becomes REFERENCES kelta_ven.cliente (id). The
    // parenthesis belongs to the pattern, so a reference has to name its columns.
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
    // Constraints have to be tested first: PRIMARY KEY (id) also fits the column pattern, as a
    // column PRIMARY of type KEY, and would be refused as an unknown type. The word boundary lets
    // a column named unique_code pass on to the column pattern.
    if (constraint.match(element).hasMatch())
        return qualifiedReferences(schema, element);
    const auto match = column.match(element);
    if (!match.hasMatch())
        throw DatabaseError(QStringLiteral("Unreadable column definition: %1").arg(element));
    // For 'valor NUMBER(10, 2) DEFAULT 0' the captures are valor, NUMBER, (10, 2) and ' DEFAULT
    // 0'; the last keeps its leading blank, so the result is 'valor numeric(10,2) DEFAULT 0'.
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
    // An absent UNIQUE or WHERE arrives as an empty capture and adds nothing. The index name goes
    // unqualified, as PostgreSQL puts an index in the schema of its table.
    return QStringLiteral("CREATE %1INDEX %2 ON %3.%4 (%5)%6")
        .arg(unique.isEmpty() ? QString() : QStringLiteral("UNIQUE "), index, schema, table, columns.simplified(),
             condition.simplified().prepend(condition.isEmpty() ? QString() : QStringLiteral(" ")));
}

// The embedded engine keeps a sequence as a row of its schema's `sequence_state` table; the
// server has sequences of its own, which drawing a number from does not lock a table.
QString createSequence(const QString &schema, const QString &sequence, qint64 lastValue, qint64 increment)
{
    // last_value is the number already drawn, while START WITH is the first one to be drawn:
    // last_value 100 with increment 1 starts at 101.
    return QStringLiteral("CREATE SEQUENCE %1.%2 INCREMENT BY %3 START WITH %4")
        .arg(schema, sequence)
        .arg(increment)
        .arg(lastValue + increment);
}

// A view reads tables of its own schema by their bare names, as the embedded engine requires;
// the server needs them qualified.
QString createView(const QString &schema, const QString &view, const QString &query)
{
    // The lookahead leaves a name alone that already has a schema, and the word boundary before it
    // keeps the match from shortening such a name to get past it. Names are qualified right after
    // FROM or JOIN, so a view has to join with JOIN, not with a comma list.
    static const QRegularExpression table(QStringLiteral("\\b(FROM|JOIN)\\s+(\\w+)\\b(?!\\s*\\.)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return QStringLiteral("CREATE VIEW %1.%2 AS %3")
        .arg(schema, view, QString(query).replace(table, QStringLiteral("\\1 %1.\\2").arg(schema)).simplified());
}

// A routine named as the embedded engine names it (`kelta_pcp__pkg_lote_entrada__marca_requisicao`)
// by its server name (`kelta_pcp.pkg_lote_entrada__marca_requisicao`): the schema is the part
// before the first two underscores.
QString serverRoutineNames(QString text)
{
    // The two underscores after the schema decide between names that start alike: in kelta_pcp__x(
    // the word kelta is followed by a single one, so kelta_pcp is taken.
    static const QRegularExpression routine(
        QStringLiteral("\\b(%1)__(\\w+)\\s*\\(").arg(EmbeddedDatabase::schemaNames().join(u'|')));
    return text.replace(routine, QStringLiteral("\\1.\\2("));
}

// SQLite's `a IS NOT b` compares NULLs as values, which the server spells out.
QString serverComparisons(QString text)
{
    // NEW.conta IS NOT OLD.conta becomes NEW.conta IS DISTINCT FROM OLD.conta, while IS NOT NULL
    // stays as written. Callers simplify the text first, so that a single blank stands before the
    // word the lookahead tests.
    static const QRegularExpression isNot(QStringLiteral("\\bIS\\s+NOT\\s+(?!NULL\\b|DISTINCT\\b)"),
                                          QRegularExpression::CaseInsensitiveOption);
    return serverRoutineNames(text.replace(isNot, QStringLiteral("IS DISTINCT FROM ")));
}

// One statement of a trigger's body as PL/pgSQL: RAISE(ABORT, ...) raises the same text, any
// other SELECT is a call whose result is not needed.
QString triggerStatement(const QString &statement)
{
    static const QRegularExpression raise(QStringLiteral("^SELECT\\s+RAISE\\s*\\(\\s*ABORT\\s*,\\s*('.*')\\s*\\)$"),
                                          QRegularExpression::CaseInsensitiveOption
                                              | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression select(QStringLiteral("^SELECT\\s+"), QRegularExpression::CaseInsensitiveOption);
    // Tested before the general SELECT, which such a statement fits as well. The captured text
    // keeps its quotes and goes in as MESSAGE, where a percent sign is no placeholder, unlike in
    // RAISE's format string.
    if (const auto match = raise.match(statement); match.hasMatch())
        return QStringLiteral("RAISE EXCEPTION USING MESSAGE = %1;").arg(match.captured(1));
    if (select.match(statement).hasMatch())
        return QString(statement).replace(select, QStringLiteral("PERFORM ")) + u';';
    throw DatabaseError(QStringLiteral("A trigger statement with no PostgreSQL translation: %1").arg(statement));
}

// A trigger of the embedded schema as a PL/pgSQL function and the row trigger that runs it.
QStringList createTrigger(const QRegularExpressionMatch &trigger)
{
    const QString schema = trigger.captured(1);
    const QString name = trigger.captured(2);
    QString body;
    for (const QString &statement : splitOutside(trigger.captured(7), u';'))
        body += triggerStatement(serverComparisons(statement.simplified())) + u' ';
    const QString condition = trigger.captured(6).simplified();
    // The function comes first, as CREATE TRIGGER needs it to exist. The trigger's own name has no
    // schema, since PostgreSQL ties it to its table, and WHEN gets the parentheses the server asks
    // for.
    return {QStringLiteral("CREATE FUNCTION %1.%2() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN %3RETURN NULL; END $$")
                .arg(schema, name, body),
            QStringLiteral("CREATE TRIGGER %1 %2 %3 ON %4.%5 FOR EACH ROW %6EXECUTE FUNCTION %4.%1()")
                .arg(name, trigger.captured(3).toUpper(), trigger.captured(4).simplified(), schema, trigger.captured(5),
                     condition.isEmpty() ? QString() : QStringLiteral("WHEN (%1) ").arg(serverComparisons(condition)))};
}

} // namespace

QStringList triggersOnPostgres(const QString &script)
{
    // The body ends at the first END followed by a semicolon, so a statement inside it must not
    // close with the END of a CASE.
    static const QRegularExpression trigger(
        QStringLiteral("CREATE\\s+TRIGGER\\s+(\\w+)\\.(\\w+)\\s+(AFTER|BEFORE)\\s+"
                       "(INSERT|DELETE|UPDATE(?:\\s+OF\\s+\\w+(?:\\s*,\\s*\\w+)*)?)\\s+ON\\s+(\\w+)\\s+"
                       "(?:WHEN\\s+(.*?)\\s+)?BEGIN\\s+(.*?)\\bEND\\s*;"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const QString text = withoutComments(script);
    QStringList statements;
    for (auto match = trigger.globalMatch(text); match.hasNext();)
        statements += createTrigger(match.next());
    // Text left over once the triggers are taken out would otherwise be lost without notice, so it
    // stops the translation.
    if (const QString rest = QString(text).remove(trigger).simplified(); !rest.isEmpty())
        throw DatabaseError(QStringLiteral("The rules hold a statement that is no trigger: %1").arg(rest));
    return statements;
}

QStringList sessionTablesOnPostgres(const QString &script)
{
    static const QRegularExpression table(
        QStringLiteral("^CREATE\\s+TEMP\\s+TABLE\\s+IF\\s+NOT\\s+EXISTS\\s+(\\w+)\\s*\\((.*)\\)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression index(
        QStringLiteral("^CREATE\\s+INDEX\\s+IF\\s+NOT\\s+EXISTS\\s+temp\\.(\\w+)\\s+ON\\s+(\\w+)\\s*(\\(.*\\))$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    QStringList statements;
    for (const QString &statement : splitOutside(withoutComments(script), u';')) {
        if (const auto match = table.match(statement); match.hasMatch()) {
            QStringList elements;
            // Columns get the same type translation as in permanent tables; pg_temp is the schema
            // put before the tables they reference.
            for (const QString &element : splitOutside(match.captured(2), u','))
                elements.append(tableElement(QStringLiteral("pg_temp"), element.simplified()));
            statements.append(QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS %1 (%2)")
                                  .arg(match.captured(1), elements.join(QLatin1String(", "))));
        } else if (const auto match = index.match(statement); match.hasMatch()) {
            statements.append(QStringLiteral("CREATE INDEX IF NOT EXISTS %1 ON pg_temp.%2 %3")
                                  .arg(match.captured(1), match.captured(2), match.captured(3).simplified()));
        } else {
            throw DatabaseError(
                QStringLiteral("A session statement with no PostgreSQL translation: %1").arg(statement.simplified()));
        }
    }
    return statements;
}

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
    static const QRegularExpression view(QStringLiteral("^CREATE\\s+VIEW\\s+(\\w+)\\.(\\w+)\\s+AS\\s+(.*)$"),
                                         QRegularExpression::CaseInsensitiveOption
                                             | QRegularExpression::DotMatchesEverythingOption);
    // Rows of the scripts name their table with its schema, and their values are plain
    // literals both engines read alike.
    static const QRegularExpression rows(QStringLiteral("^INSERT\\s+INTO\\s+\\w+\\.\\w+\\s*\\([^)]*\\)\\s*VALUES\\s"),
                                         QRegularExpression::CaseInsensitiveOption);
    Translation translation;
    // The schema argument is used for this statement alone; the others take the schema written in
    // the script, so the script has to name the same one.
    translation.statements.append(QStringLiteral("CREATE SCHEMA %1").arg(schema));
    for (const QString &statement : splitOutside(withoutComments(script), u';')) {
        // The sequence test has to stand before the one for rows: an INSERT into sequence_state
        // fits both, and would be copied as a plain row instead of becoming a CREATE SEQUENCE.
        if (const auto match = table.match(statement); match.hasMatch())
            translation.statements.append(createTable(match.captured(1), match.captured(2), match.captured(3)));
        else if (const auto match = index.match(statement); match.hasMatch())
            translation.statements.append(createIndex(match.captured(1), match.captured(2), match.captured(3),
                                                      match.captured(4), match.captured(5), match.captured(6)));
        else if (const auto match = sequence.match(statement); match.hasMatch())
            translation.statements.append(createSequence(
                match.captured(1), match.captured(2), match.captured(3).toLongLong(), match.captured(4).toLongLong()));
        else if (const auto match = view.match(statement); match.hasMatch())
            translation.statements.append(createView(match.captured(1), match.captured(2), match.captured(3)));
        else if (rows.match(statement).hasMatch())
            translation.statements.append(statement.simplified());
        else
            translation.leftOut.append(statement.simplified());
    }
    return translation;
}

// Each schema's script bears its name, kelta_ven.sql for kelta_ven. Foreign keys stay within a
// schema, so the order of the schemas does not matter to them. Nothing is thrown for a statement
// left out; the caller has to look at leftOut.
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
