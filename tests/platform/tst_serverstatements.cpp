// Every statement the module's code holds, read from its own sources, must be translated by
// the PostgreSQL dialect and prepared by a server that holds the host schema: a statement the
// server cannot run fails here, with its text, and never at a clerk's terminal.

#include "hostdb/HostServerDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlLines.h"
#include "requisition/RequisitionRecords.h"

#include "PostgresCluster.h"
#include "TestDatabase.h"

#include <QDirIterator>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

struct SourceText
{
    QString where; // file:line
    QString text;
};

// The string literals of a C++ source, adjacent ones joined as the compiler joins them;
// comments and character literals are skipped.
class LiteralReader
{
public:
    // A reader is good for one pass: m_at only moves forward, and literals leaves it at the end of
    // the source.
    explicit LiteralReader(const QString &source) : m_source(source) {}

    QList<SourceText> literals(const QString &file)
    {
        QList<SourceText> found;
        while (m_at < m_source.size()) {
            // Comments and characters are tried before literals, because a quote inside either
            // would otherwise open a literal and throw the reader out of step for the rest of the
            // source.
            if (skipComment() || skipCharacter())
                continue;
            if (!atLiteral()) {
                ++m_at;
                continue;
            }
            // Taken before reading, since readLiteral moves m_at on: the place reported is where
            // the first of the joined pieces begins.
            const int line = lineAt(m_at);
            QString text;
            // "SELECT a " followed by "FROM t" on the next line becomes one text, "SELECT a FROM
            // t".
            do {
                text += readLiteral();
                skipBlanks();
            } while (atLiteral());
            found.append({QStringLiteral("%1:%2").arg(file).arg(line), text});
        }
        return found;
    }

private:
    bool startsWith(const char *text) const { return QStringView(m_source).mid(m_at).startsWith(QLatin1String(text)); }
    int lineAt(qsizetype at) const { return int(QStringView(m_source).left(at).count(u'\n')) + 1; }
    // A raw literal is known by R"( with no delimiter name. The scan meets the R before the quote,
    // so it is not taken for a plain literal.
    bool atLiteral() const { return startsWith("R\"(") || startsWith("\""); }

    bool skipComment()
    {
        if (startsWith("//")) {
            const qsizetype end = m_source.indexOf(u'\n', m_at);
            // Stops at the line break itself; a comment that ends the source moves m_at to its
            // end.
            m_at = end < 0 ? m_source.size() : end;
            return true;
        }
        if (startsWith("/*")) {
            const qsizetype end = m_source.indexOf(QLatin1String("*/"), m_at + 2);
            m_at = end < 0 ? m_source.size() : end + 2;
            return true;
        }
        return false;
    }

    bool skipCharacter()
    {
        if (!startsWith("'"))
            return false;
        // 'a' takes three characters and '\n' four.
        m_at += m_source.at(m_at + 1) == u'\\' ? 4 : 3;
        return true;
    }

    void skipBlanks()
    {
        while (m_at < m_source.size() && m_source.at(m_at).isSpace())
            ++m_at;
        // A literal continued on the next line after a comment is still the same literal.
        if (skipComment())
            skipBlanks();
    }

    QString readLiteral()
    {
        if (startsWith("R\"(")) {
            // The 3 steps over R"( and the 2 over the closing )". Backslashes inside are kept as
            // they are, and the lines go through sqlLines before being joined.
            const qsizetype end = m_source.indexOf(QLatin1String(")\""), m_at + 3);
            const QString text = m_source.mid(m_at + 3, end - m_at - 3);
            m_at = end + 2;
            return sqlLines(text).join(u'\n');
        }
        QString text;
        for (++m_at; m_at < m_source.size() && m_source.at(m_at) != u'"'; ++m_at) {
            if (m_source.at(m_at) != u'\\') {
                text += m_source.at(m_at);
                continue;
            }
            // Moving on to the escaped character here keeps \" from being taken for the end of the
            // literal. Other than n and t, the character stands for itself.
            const QChar escaped = m_source.at(++m_at);
            text += escaped == u'n' ? u'\n' : escaped == u't' ? u'\t' : escaped;
        }
        ++m_at;
        return text;
    }

    const QString m_source;
    qsizetype m_at = 0;
};

// A literal that is a whole statement: it opens with a statement's first word and closes
// every parenthesis it opens. Heads and pieces of statements put together at run time are
// not, nor are texts with placeholders that code fills in.
bool isWholeStatement(const QString &text)
{
    // The word must be complete, so "SELECTED" does not match, while leading blanks and small
    // letters are accepted.
    static const QRegularExpression opening(QStringLiteral("^\\s*(SELECT|INSERT|UPDATE|DELETE|BEGIN|WITH)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    // A percent sign counts as a placeholder only before a digit: "%1" rules the text out, LIKE
    // 'A%' does not.
    static const QRegularExpression placeholder(QStringLiteral("%\\d"));
    // The parentheses are only counted: "INSERT INTO t (a, b" opens one and closes none, so it is
    // left out as a piece.
    return opening.match(text).hasMatch() && !placeholder.match(text).hasMatch()
        && text.count(u'(') == text.count(u')');
}

QList<SourceText> moduleStatements()
{
    QList<SourceText> statements;
    const QDir sources(QStringLiteral(KELTA_SOURCE_DIR));
    // Only these folders are searched, each with its subfolders. Statements in a new top folder
    // are tested once it is added here.
    for (const char *folder : {"services", "framework", "requisition", "devices", "module"}) {
        QDirIterator files(sources.filePath(QString::fromLatin1(folder)), {QStringLiteral("*.cpp")}, QDir::Files,
                           QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            QFile file(path);
            // Stops the whole run, because a source skipped in silence would leave its statements
            // untested.
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(path));
            for (const SourceText &literal :
                 LiteralReader(QString::fromUtf8(file.readAll())).literals(sources.relativeFilePath(path)))
                if (isWholeStatement(literal.text))
                    statements.append(literal);
        }
    }
    return statements;
}

// The statements put together by code, each as the code puts it together.
QList<SourceText> composedStatements()
{
    using namespace RequisitionRecords;
    QList<SourceText> statements;
    // These are built from pieces that the search of the sources cannot recognise as whole, so a
    // new function that composes a statement needs a line here.
    const std::pair<const char *, QStringList> composed[] = {
        {"RequisitionRecords::headerInsert", headerInsert()},
        {"RequisitionRecords::itemInsert", itemInsert()},
        {"RequisitionRecords::itemInsertFromBatch", itemInsertFromBatch()},
        {"RequisitionRecords::itemInsertFromPallet", itemInsertFromPallet()},
    };
    for (const auto &[where, lines] : composed)
        statements.append({QString::fromLatin1(where), lines.join(u'\n')});
    return statements;
}

} // namespace

class TestServerStatements : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void everyStatementIsPrepared_data();
    void everyStatementIsPrepared();

private:
    // The cluster is declared first, so that if cleanup does not run it is still destroyed after
    // the database that uses it.
    std::unique_ptr<PostgresCluster> m_cluster;
    std::unique_ptr<Database> m_db;
};

void TestServerStatements::initTestCase()
{
    try {
        m_cluster = std::make_unique<PostgresCluster>();
        // A database is created over a connection to another one, so the admin connection comes
        // first and "server" is opened on the new database after it.
        QSqlQuery(m_cluster->open(QStringLiteral("admin"))).exec(QStringLiteral("CREATE DATABASE host"));
        const QSqlDatabase db = m_cluster->open(QStringLiteral("server"), QStringLiteral("host"));
        // The schema has to exist before the session is prepared and before Database adopts the
        // connection, which it finds by its name "server".
        HostServerDatabase::create(db, {false, TestDatabase::rolePassword()});
        HostServerDatabase::prepareSession(db);
        m_db = std::make_unique<Database>(QStringLiteral("test"));
        m_db->adopt(QStringLiteral("server"));
    } catch (const std::exception &error) {
        // A failure here keeps QTest from running the statements, so the cause is reported once
        // and not again for every statement.
        QFAIL(error.what());
    }
}

void TestServerStatements::cleanupTestCase()
{
    // Taken down in the reverse order: the user of the connection, then the connections, then the
    // server.
    m_db.reset();
    for (const QString &name : {QStringLiteral("server"), QStringLiteral("admin")}) {
        // The false keeps Qt from opening the connection again just to close it. The handle is a
        // temporary, gone before removeDatabase, which must find no copy still in use.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    m_cluster.reset();
}

void TestServerStatements::everyStatementIsPrepared_data()
{
    QTest::addColumn<QString>("statement");
    // Each row is named after its source, as file:line or as the composing function, so a failure
    // points at the code that holds the statement.
    for (const SourceText &statement : moduleStatements() + composedStatements())
        QTest::newRow(qPrintable(statement.where)) << statement.text;
}

void TestServerStatements::everyStatementIsPrepared()
{
    QFETCH(QString, statement);
    QList<EngineStatement> translated;
    try {
        // One statement may become several for the server, and each of them is checked by itself.
        translated = m_db->dialect().translate(statement);
    } catch (const DatabaseError &error) {
        QFAIL(qPrintable(error.text()));
    }
    for (const EngineStatement &part : translated) {
        QSqlQuery query(m_db->connection());
        // The parts are prepared and never executed, so no statement needs data or changes what
        // the next one finds. A failure shows the server's error, the statement as written and its
        // translation.
        QVERIFY2(query.prepare(part.text),
                 qPrintable(QStringLiteral("%1\n%2\nas\n%3").arg(query.lastError().text(), statement, part.text)));
    }
}

QTEST_MAIN(TestServerStatements)
#include "tst_serverstatements.moc"
