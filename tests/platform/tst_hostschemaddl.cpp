// The host's tables on PostgreSQL: translated from the embedded schema's scripts, they must
// give a real PostgreSQL server (a private cluster started for the run) the same tables,
// columns and keys as the embedded engine has.

#include "hostdb/HostSchemaDdl.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/EmbeddedDatabase.h"

#include "PostgresCluster.h"
#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QtTest>

namespace {

// Flattens each row into its values joined by '|', so comparing two engines comes down to
// comparing string lists. A NULL and an empty text both print as nothing, as in "a|NUMBER|NULL|"
// for a column with no default. The order of the list is the query's own, so a query whose rows
// are compared needs an ORDER BY. A failure is thrown with the SQL in front, because QFAIL's bare
// return does not fit a function that returns a value.
QStringList rowsOf(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw std::runtime_error((sql + QLatin1String(": ") + query.lastError().text()).toStdString());
    QStringList rows;
    while (query.next()) {
        QStringList values;
        for (int i = 0; i < query.record().count(); ++i)
            values.append(query.value(i).toString());
        rows.append(values.join(u'|'));
    }
    return rows;
}

// A column as "name|TYPE|NOT NULL or NULL|default", the type in the scripts' spelling.
QStringList embeddedColumns(const QSqlDatabase &db, const QString &schema, const QString &table)
{
    // A key column is never null on either engine, even where the script does not say so.
    return rowsOf(db,
                  QStringLiteral("SELECT name, upper(replace(type, ' ', '')), "
                                 "CASE WHEN \"notnull\" OR pk > 0 THEN 'NOT NULL' ELSE 'NULL' END, "
                                 "coalesce(dflt_value, '') "
                                 "FROM pragma_table_info('%1', '%2') ORDER BY cid")
                      .arg(table, schema));
}

// Yields the same four fields as embeddedColumns, so the lists can be compared directly. The order
// of the CASE branches matters: a plain numeric has no precision, and joining that NULL into text
// would make the whole type NULL, so it is caught first. Scale 0 comes before the general case,
// giving NUMBER(1) for numeric(1) but NUMBER(12,2) for numeric(12,2). A domain column reports its
// underlying type in data_type, so DATE is recognised by the domain's name. An unexpected type
// falls through under its own name and shows up in the comparison.
QStringList serverColumns(const QSqlDatabase &db, const QString &schema, const QString &table)
{
    // The server's types read back as the scripts write them; a default loses its cast.
    return rowsOf(db,
                  QStringLiteral("SELECT column_name, CASE "
                                 " WHEN data_type = 'numeric' AND numeric_precision IS NULL THEN 'NUMBER' "
                                 " WHEN data_type = 'numeric' AND numeric_scale = 0 "
                                 "  THEN 'NUMBER(' || numeric_precision || ')' "
                                 " WHEN data_type = 'numeric' "
                                 "  THEN 'NUMBER(' || numeric_precision || ',' || numeric_scale || ')' "
                                 " WHEN data_type = 'character varying' "
                                 "  THEN 'VARCHAR2(' || character_maximum_length || ')' "
                                 " WHEN domain_schema = 'oracle' AND domain_name = 'date' THEN 'DATE' "
                                 " WHEN data_type = 'bytea' THEN 'BLOB' "
                                 " ELSE data_type END, "
                                 "CASE is_nullable WHEN 'NO' THEN 'NOT NULL' ELSE 'NULL' END, "
                                 "coalesce(regexp_replace(column_default, '::[a-z ]+$', ''), '') "
                                 "FROM information_schema.columns "
                                 "WHERE table_schema = '%1' AND table_name = '%2' ORDER BY ordinal_position")
                      .arg(schema, table));
}

// SQLite sets pk to 0 outside the key and to the column's place in the key, from 1, inside it.
// Sorting by pk therefore gives the key's order, not the table's: PRIMARY KEY (b, a) reads as b,
// a.
QStringList embeddedPrimaryKey(const QSqlDatabase &db, const QString &schema, const QString &table)
{
    return rowsOf(
        db,
        QStringLiteral("SELECT name FROM pragma_table_info('%1', '%2') WHERE pk > 0 ORDER BY pk").arg(table, schema));
}

// Here ordinal_position is the column's place within the constraint, so it corresponds to SQLite's
// pk. A table without a primary key gives an empty list on both engines, which compares equal.
QStringList serverPrimaryKey(const QSqlDatabase &db, const QString &schema, const QString &table)
{
    return rowsOf(db,
                  QStringLiteral("SELECT k.column_name FROM information_schema.table_constraints c "
                                 "JOIN information_schema.key_column_usage k "
                                 "ON k.constraint_schema = c.constraint_schema "
                                 "AND k.constraint_name = c.constraint_name "
                                 "WHERE c.constraint_type = 'PRIMARY KEY' "
                                 "AND c.table_schema = '%1' AND c.table_name = '%2' "
                                 "ORDER BY k.ordinal_position")
                      .arg(schema, table));
}

// The indexes the scripts create; the engines' own indexes of keys are left out.
QStringList embeddedIndexes(const QSqlDatabase &db, const QString &schema)
{
    return rowsOf(db,
                  QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'index' "
                                 "AND name NOT LIKE 'sqlite_autoindex%' ORDER BY name")
                      .arg(schema));
}

QStringList serverIndexes(const QSqlDatabase &db, const QString &schema)
{
    return rowsOf(db,
                  QStringLiteral("SELECT i.indexname FROM pg_indexes i WHERE i.schemaname = '%1' "
                                 "AND NOT EXISTS (SELECT 1 FROM pg_constraint c WHERE c.contype IN ('p', 'u') "
                                 "AND c.conindid = (i.schemaname || '.' || i.indexname)::regclass) "
                                 "ORDER BY i.indexname")
                      .arg(schema));
}

} // namespace

// Holds two kinds of test. Some only compare translated text with the expected statements and
// touch neither database. The sameXAsEmbedded ones read the catalogues of the two databases that
// initTestCase filled, and change nothing in them, so they do not depend on one another.
class TestHostSchemaDdl : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    // Qt Test pairs a slot with the one of the same name ending in _data: it calls that one first
    // to fill the rows, then runs the test once for each row. Renaming one without the other
    // leaves the test without its data.
    void translation_data();
    void translation();
    void rowsAndViews();
    void nothingIsLeftOut();
    void triggers_data();
    void triggers();
    void sessionTables();
    void unknownTypeIsRefused();
    void sameTableNamesAsEmbedded_data();
    void sameTableNamesAsEmbedded();
    void sameTablesAsEmbedded_data();
    void sameTablesAsEmbedded();
    void sameIndexesAsEmbedded_data();
    void sameIndexesAsEmbedded();
    void sameSequencesAsEmbedded_data();
    void sameSequencesAsEmbedded();

private:
    // Owns the server that m_server talks to, so it has to outlive that connection;
    // cleanupTestCase keeps the order.
    std::unique_ptr<PostgresCluster> m_cluster;
    std::unique_ptr<TestDatabase> m_embedded;
    // A QSqlDatabase is a shared handle: while this member holds the connection, removeDatabase
    // would find it still in use.
    QSqlDatabase m_server;
};

void TestHostSchemaDdl::initTestCase()
{
    // The set-up helpers and rowsOf-style code report trouble by exceptions; catching them here
    // turns a failed start into a test failure that carries the message.
    try {
        m_embedded = std::make_unique<TestDatabase>();
        m_cluster = std::make_unique<PostgresCluster>();
        m_server = m_cluster->open(QStringLiteral("pg"));
        QSqlQuery query(m_server);
        // The extension goes first because DATE columns are translated to oracle.date, a type that
        // orafce supplies. The translated statements then run in the order given, so what a
        // statement refers to has to come before it.
        const QStringList statements =
            QStringList{QStringLiteral("CREATE EXTENSION orafce")} + HostSchemaDdl::hostSchemasOnPostgres().statements;
        // Running one statement at a time lets the failure name the statement at fault. QVERIFY2
        // returns at the first one, so the later statements are not run on a half-built schema.
        for (const QString &statement : statements)
            QVERIFY2(query.exec(statement), qPrintable(statement + QLatin1String(": ") + query.lastError().text()));
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
}

void TestHostSchemaDdl::cleanupTestCase()
{
    // The steps go from the user to the used: drop the last handle, remove the named connection,
    // and only then end the cluster. The name must be the one given to open() in initTestCase.
    m_server = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("pg"));
    m_cluster.reset();
    m_embedded.reset();
}

// Each row gives a script in the embedded spelling and the exact statements expected for schema s.
// Every expected list opens with CREATE SCHEMA, and line breaks and indentation in the script must
// come out as single blanks.
void TestHostSchemaDdl::translation_data()
{
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("postgres");

    // A NUMBER without precision stays an unconstrained numeric. DATE cannot become PostgreSQL's
    // own date, which has no time of day where Oracle's has one.
    QTest::newRow("types") << "CREATE TABLE s.t (a NUMBER, b NUMBER(1), c NUMBER(12, 2), d VARCHAR2(30), "
                              "e DATE, f BLOB);"
                           << QStringList{"CREATE SCHEMA s",
                                          "CREATE TABLE s.t (a numeric, b numeric(1), "
                                          "c numeric(12,2), d varchar(30), e oracle.date, f bytea)"};
    QTest::newRow("defaults and checks")
        << "CREATE TABLE s.t (\n  a NUMBER DEFAULT 1 NOT NULL PRIMARY KEY\n    CHECK (a = 1),\n"
           "  b VARCHAR2(1) DEFAULT 'A' NOT NULL CHECK (b IN ('A', 'F'))\n);"
        << QStringList{"CREATE SCHEMA s",
                       "CREATE TABLE s.t (a numeric DEFAULT 1 NOT NULL PRIMARY KEY CHECK (a = 1), "
                       "b varchar(1) DEFAULT 'A' NOT NULL CHECK (b IN ('A', 'F')))"};
    // An unqualified parent table is looked up in the child's own schema by SQLite but along the
    // search path by PostgreSQL, so u and v must gain the prefix s, both in a column's REFERENCES
    // and in a table-level FOREIGN KEY.
    QTest::newRow("references within the schema")
        << "CREATE TABLE s.t (a NUMBER REFERENCES u (a), b NUMBER, c NUMBER, PRIMARY KEY (a, b), "
           "FOREIGN KEY (b, c) REFERENCES v (b, c));"
        << QStringList{"CREATE SCHEMA s",
                       "CREATE TABLE s.t (a numeric REFERENCES s.u (a), b numeric, c numeric, "
                       "PRIMARY KEY (a, b), FOREIGN KEY (b, c) REFERENCES s.v (b, c))"};
    // SQLite writes the schema on the index name, PostgreSQL on the table: there an index takes
    // its table's schema and its name may not be qualified. The prefix has to move from ix_t to t.
    QTest::newRow("indexes") << "CREATE INDEX s.ix_t ON t (a, b);\nCREATE UNIQUE INDEX s.ux_t ON t (c);"
                             << QStringList{"CREATE SCHEMA s", "CREATE INDEX ix_t ON s.t (a, b)",
                                            "CREATE UNIQUE INDEX ux_t ON s.t (c)"};
    QTest::newRow("partial index") << "CREATE INDEX s.ix_t ON t (a)\n    WHERE b = 0 AND c IS NULL;"
                                   << QStringList{"CREATE SCHEMA s",
                                                  "CREATE INDEX ix_t ON s.t (a) WHERE b = 0 AND c IS NULL"};
    // A row put into sequence_state becomes a sequence rather than an INSERT. last_value is the
    // number already drawn, while START WITH is the first to be drawn, so the start is their sum
    // with the step: 0 + 1 = 1 and 40 + 10 = 50.
    QTest::newRow("sequences") << "INSERT INTO s.sequence_state (sequence_name, last_value, increment_by)\n"
                                  "VALUES ('sq_t', 0, 1);\nINSERT INTO s.sequence_state (sequence_name, last_value, "
                                  "increment_by) VALUES ('sq_u', 40, 10);"
                               << QStringList{"CREATE SCHEMA s", "CREATE SEQUENCE s.sq_t INCREMENT BY 1 START WITH 1",
                                              "CREATE SEQUENCE s.sq_u INCREMENT BY 10 START WITH 50"};
    // The comments hold apostrophes, a semicolon and parentheses on purpose: read as SQL, they
    // would open a string, end the statement early or upset the nesting of the column list.
    QTest::newRow("comments") << "-- the table's 'purpose'; not a statement\nCREATE TABLE s.t (\n"
                                 "  a NUMBER, -- a's meaning (1: yes)\n  b NUMBER\n);"
                              << QStringList{"CREATE SCHEMA s", "CREATE TABLE s.t (a numeric, b numeric)"};
}

void TestHostSchemaDdl::translation()
{
    QFETCH(QString, script);
    QFETCH(QStringList, postgres);
    // Comparing the whole list also checks the number and order of the statements, not just their
    // text.
    QCOMPARE(HostSchemaDdl::toPostgres(QStringLiteral("s"), script).statements, postgres);
}

void TestHostSchemaDdl::rowsAndViews()
{
    // Unlike a sequence_state row, an ordinary INSERT stays an INSERT. In the view, t and u gain
    // the schema after FROM and JOIN, s.w is not prefixed twice, and column references such as t.a
    // stay as they are, since s.t without an alias can still be called t.
    const auto translation =
        HostSchemaDdl::toPostgres(QStringLiteral("s"),
                                  QStringLiteral("CREATE TABLE s.t (a NUMBER);\nINSERT INTO s.t (a)\nVALUES (1);\n"
                                                 "CREATE VIEW s.v AS\nSELECT t.a, u.b FROM t\n JOIN u ON u.b = t.a\n"
                                                 " WHERE t.a IN (SELECT a FROM s.w);"));
    // The first two statements, CREATE SCHEMA and CREATE TABLE, are skipped.
    QCOMPARE(translation.statements.mid(2),
             (QStringList{"INSERT INTO s.t (a) VALUES (1)",
                          "CREATE VIEW s.v AS SELECT t.a, u.b FROM s.t JOIN s.u ON u.b = t.a "
                          "WHERE t.a IN (SELECT a FROM s.w)"}));
    QVERIFY(translation.leftOut.isEmpty());
}

// Every statement of the scripts reaches the server; a new kind of statement in them fails
// here rather than being lost on the server.
void TestHostSchemaDdl::nothingIsLeftOut() { QCOMPARE(HostSchemaDdl::hostSchemasOnPostgres().leftOut, QStringList()); }

// One embedded trigger becomes two statements, a function and the trigger that calls it, in that
// order because the trigger needs the function to exist. FOR EACH ROW is spelled out since
// PostgreSQL would otherwise fire once per statement. RETURN NULL does no harm in an AFTER row
// trigger, whose result is ignored.
void TestHostSchemaDdl::triggers_data()
{
    QTest::addColumn<QString>("rules");
    QTest::addColumn<QStringList>("postgres");

    // The semicolon inside the message must not end the body. Only the first double underscore of
    // s__pkg__f marks the schema, giving s.pkg__f, and the WHEN condition gains the parentheses
    // PostgreSQL demands.
    QTest::newRow("raise") << "-- a rule\nCREATE TRIGGER s.trg_t AFTER INSERT ON t\nWHEN s__pkg__f(NEW.a) <> 0\n"
                              "BEGIN\n    SELECT RAISE(ABORT, 'ORA-20900: NO; not now');\nEND;"
                           << QStringList{
                                  "CREATE FUNCTION s.trg_t() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                                  "RAISE EXCEPTION USING MESSAGE = 'ORA-20900: NO; not now'; RETURN NULL; END $$",
                                  "CREATE TRIGGER trg_t AFTER INSERT ON s.t FOR EACH ROW "
                                  "WHEN (s.pkg__f(NEW.a) <> 0) EXECUTE FUNCTION s.trg_t()"};
    // SQLite's IS NOT between two values treats NULLs as comparable, which PostgreSQL spells IS
    // DISTINCT FROM. PL/pgSQL refuses a SELECT whose result goes nowhere, so a bare call becomes
    // PERFORM.
    QTest::newRow("calls on update of a column")
        << "CREATE TRIGGER s.trg_u AFTER UPDATE OF a ON t WHEN OLD.a IS NOT NEW.a BEGIN\n"
           "SELECT s__f(OLD.a, NULL);\nSELECT s__f(NEW.a, NEW.b);\nEND;"
        << QStringList{"CREATE FUNCTION s.trg_u() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
                       "PERFORM s.f(OLD.a, NULL); PERFORM s.f(NEW.a, NEW.b); RETURN NULL; END $$",
                       "CREATE TRIGGER trg_u AFTER UPDATE OF a ON s.t FOR EACH ROW "
                       "WHEN (OLD.a IS DISTINCT FROM NEW.a) EXECUTE FUNCTION s.trg_u()"};
}

void TestHostSchemaDdl::triggers()
{
    QFETCH(QString, rules);
    QFETCH(QStringList, postgres);
    // triggersOnPostgres takes no schema argument, so the rows' short s is replaced by a full
    // schema name on both sides before comparing. The replacement is plain text: a message in a
    // row that happened to end a word with "s." would be changed as well.
    QCOMPARE(HostSchemaDdl::triggersOnPostgres(rules.replace(QLatin1String("s__"), QLatin1String("kelta__"))
                                                   .replace(QLatin1String("s."), QLatin1String("kelta."))),
             postgres.replaceInStrings(QLatin1String("s."), QLatin1String("kelta.")));
}

void TestHostSchemaDdl::sessionTables()
{
    // The index's temp prefix moves to the table as pg_temp, PostgreSQL's name for the session's
    // own temporary schema. IF NOT EXISTS must survive, so that running the script twice in one
    // session is no error.
    QCOMPARE(HostSchemaDdl::sessionTablesOnPostgres(
                 QStringLiteral("CREATE TEMP TABLE IF NOT EXISTS t (\n a VARCHAR2(10),\n b NUMBER\n);\n"
                                "CREATE INDEX IF NOT EXISTS temp.ix_t ON t (a);")),
             (QStringList{"CREATE TEMP TABLE IF NOT EXISTS t (a varchar(10), b numeric)",
                          "CREATE INDEX IF NOT EXISTS ix_t ON pg_temp.t (a)"}));
    // A statement that is not a trigger has to raise an error here, not be passed over.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, HostSchemaDdl::triggersOnPostgres(QStringLiteral("DELETE FROM t;")));
}

void TestHostSchemaDdl::unknownTypeIsRefused()
{
    // A column type without a translation must throw; it may neither pass through unchanged nor
    // merely be noted in leftOut.
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError, HostSchemaDdl::toPostgres(QStringLiteral("s"), QStringLiteral("CREATE TABLE s.t (a CLOB);")));
}

void TestHostSchemaDdl::sameTableNamesAsEmbedded_data()
{
    QTest::addColumn<QString>("schema");
    for (const QString &schema : EmbeddedDatabase::schemaNames())
        QTest::newRow(qPrintable(schema)) << schema;
}

void TestHostSchemaDdl::sameTableNamesAsEmbedded()
{
    // Both lists are sorted and compared whole, so a table missing from the server and one found
    // only there both fail. sequence_state is not filtered out: a schema that has this table in
    // SQLite must have it on the server too.
    QFETCH(QString, schema);
    const QSqlDatabase embedded = QSqlDatabase::database(m_embedded->connectionName());
    QCOMPARE(
        rowsOf(m_server,
               QStringLiteral("SELECT table_name FROM information_schema.tables "
                              "WHERE table_schema = '%1' AND table_type = 'BASE TABLE' ORDER BY table_name")
                   .arg(schema)),
        rowsOf(embedded,
               QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table' ORDER BY name").arg(schema)));
}

void TestHostSchemaDdl::sameTablesAsEmbedded_data()
{
    QTest::addColumn<QString>("schema");
    QTest::addColumn<QString>("table");
    // Qt Test calls the data slots after initTestCase, so the embedded database is already open
    // when its tables are listed.
    const QSqlDatabase embedded = QSqlDatabase::database(m_embedded->connectionName());
    // The rows come from the embedded side alone; a table that exists only on the server is caught
    // by sameTableNamesAsEmbedded instead.
    for (const QString &schema : EmbeddedDatabase::schemaNames())
        for (const QString &table :
             rowsOf(embedded, QStringLiteral("SELECT name FROM %1.sqlite_master WHERE type = 'table'").arg(schema)))
            QTest::addRow("%s.%s", qPrintable(schema), qPrintable(table)) << schema << table;
}

void TestHostSchemaDdl::sameTablesAsEmbedded()
{
    QFETCH(QString, schema);
    QFETCH(QString, table);
    const QSqlDatabase embedded = QSqlDatabase::database(m_embedded->connectionName());
    // Columns are listed in table order on both sides, so a changed order fails as a changed type
    // does.
    QCOMPARE(serverColumns(m_server, schema, table), embeddedColumns(embedded, schema, table));
    // The column list shows a key column only as NOT NULL, so which columns form the key, and in
    // what order, needs its own comparison.
    QCOMPARE(serverPrimaryKey(m_server, schema, table), embeddedPrimaryKey(embedded, schema, table));
}

void TestHostSchemaDdl::sameIndexesAsEmbedded_data()
{
    QTest::addColumn<QString>("schema");
    for (const QString &schema : EmbeddedDatabase::schemaNames())
        QTest::newRow(qPrintable(schema)) << schema;
}

void TestHostSchemaDdl::sameIndexesAsEmbedded()
{
    QFETCH(QString, schema);
    const QSqlDatabase embedded = QSqlDatabase::database(m_embedded->connectionName());
    // Only the names are compared; the indexed columns, uniqueness and WHERE clauses are covered
    // by the text rows of translation_data.
    QCOMPARE(serverIndexes(m_server, schema), embeddedIndexes(embedded, schema));
}

// Both tests need one row per schema under the column name "schema", which QFETCH looks up by
// name.
void TestHostSchemaDdl::sameSequencesAsEmbedded_data() { sameIndexesAsEmbedded_data(); }

// A sequence draws on the server the number it would draw next on the embedded engine.
void TestHostSchemaDdl::sameSequencesAsEmbedded()
{
    QFETCH(QString, schema);
    const QSqlDatabase embedded = QSqlDatabase::database(m_embedded->connectionName());
    // A schema need not have sequence_state, and reading a table that is not there would make
    // rowsOf throw, so its presence is counted first.
    const QString hasSequences =
        QStringLiteral("SELECT count(*) FROM %1.sqlite_master WHERE name = 'sequence_state'").arg(schema);
    // rowsOf returns text, hence the comparison with "0". Without the table the expected list is
    // empty, and the server must then have no sequences in that schema. With a last value of 40
    // and a step of 10, the expected row is "sq_u|10|50".
    const QStringList expected = rowsOf(embedded, hasSequences) == QStringList{QStringLiteral("0")}
        ? QStringList()
        : rowsOf(embedded,
                 QStringLiteral("SELECT sequence_name, increment_by, last_value + increment_by "
                                "FROM %1.sequence_state ORDER BY sequence_name")
                     .arg(schema));
    // start_value is the start the sequence was defined with, not its current position, so the
    // comparison does not depend on whether numbers have been drawn.
    QCOMPARE(rowsOf(m_server,
                    QStringLiteral("SELECT sequence_name, increment, start_value "
                                   "FROM information_schema.sequences "
                                   "WHERE sequence_schema = '%1' ORDER BY sequence_name")
                        .arg(schema)),
             expected);
}

// The class is declared in a .cpp file, so the .moc include that follows is needed to supply its
// meta-object code.
QTEST_MAIN(TestHostSchemaDdl)
#include "tst_hostschemaddl.moc"
