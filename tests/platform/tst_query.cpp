// Queries and the connection: names, values, errors and the one-transaction rule.

#include "platform/db/DatabaseError.h"
#include "platform/db/OracleDialect.h"
#include "platform/db/Query.h"
#include "platform/db/RowStore.h"
#include "platform/db/SqlLines.h"
#include "platform/db/SqliteEngine.h"

#include "TestDatabase.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

#include <sqlite3.h>

// Runs the query and connection layer against a real database with Qt Test. Each test function,
// and each row of a data-driven one, starts from a new TestDatabase held in m_database, so tests
// count rows from empty work tables and need no order among themselves. Statements go in through
// TestDatabase's helpers or a Query on the same Database, and the tests then look at fields, error
// text, the transaction state or the number of prepared cursors kept. The same tests run on the
// embedded engine or on a server: where the two differ, TestDatabase::onServer() picks the
// expected value or skips the test.
Q_DECLARE_METATYPE(Database::StatementFailure)

class TestQuery : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldNamesFollowOracle();
    void fieldLookupIgnoresCase();
    void missingFieldIsAnError();
    void valuesKeepTheirKinds();
    void rowsReadByTheEngineAsByTheDriver();
    void engineErrorCarriesTheEngineText();
    void linesAreOneStatement();
    void statementTranslatedAheadRunsAsWritten();
    void rawStatementKeepsItsLines_data();
    void rawStatementKeepsItsLines();
    void transactionSpansSchemas_data();
    void transactionSpansSchemas();
    void startTransactionOpensOnlyOne();
    void transactionGuard_data();
    void transactionGuard();
    void guardKeepsTheErrorThatEndedTheWork();
    void abandonedTransactionCannotCommit();
    void refusedFunctionIsReported();
    void closingTheConnectionClosesItsQueries();
    void preparedStatementRunsAgainWithNewValues();
    void openQueriesOfOneStatementKeepTheirOwnRows();
    void openQueryLetsAnotherTerminalWrite();
    void failedStatementIsNotKept();
    void cursorThatReadManyRowsServesItsNextRun();
    void preparedStatementsAreBounded();
    void releasingTheConnectionLetsGoOfPreparedStatements();
    void keptStatementServesEachUseInTurn();
    void keptStatementsLetTheConnectionClose();
    void adoptingLeavesTheHostConnectionOpen();

private:
    int clausulaRows();
    // Held by pointer so that a test can end the database early:
    // keptStatementsLetTheConnectionClose resets it itself, and the reset in cleanup then finds it
    // empty and does nothing.
    std::unique_ptr<TestDatabase> m_database;
};

// Qt Test calls this before each test function and again before each data row, so the commit row
// of a table leaves nothing for the rollback row to count.
void TestQuery::init() { m_database = std::make_unique<TestDatabase>(); }

// Runs after a failed check too, since QCOMPARE and QVERIFY only return from the test function.
void TestQuery::cleanup() { m_database.reset(); }

// Tests compare this with an absolute number, so they rely on the table being empty when the test
// starts.
int TestQuery::clausulaRows() { return m_database->value("select count(*) from kelta.clausula_in").toInt(); }

void TestQuery::fieldNamesFollowOracle()
{
    Query query(m_database->db());
    // Oracle folds an unquoted alias to upper case and keeps a quoted one as written: codigo must
    // come back as CODIGO, while "minusculo" stays in lower case.
    query.setSql("select 1 codigo, 2 \"Descrição\", 3 \"minusculo\" from dual");
    query.open();
    QStringList names;
    for (const Field &field : query.fields())
        names.append(field.name());
    QCOMPARE(names, QStringList({"CODIGO", "Descrição", "minusculo"}));
}

void TestQuery::fieldLookupIgnoresCase()
{
    Query query(m_database->db());
    query.setSql("select 'x' nome from dual");
    query.open();
    // The unquoted alias is reported as NOME, so the name asked for matches neither the
    // statement's spelling nor the reported one.
    QCOMPARE(query.field("Nome").asString(), QString("x"));
}

void TestQuery::missingFieldIsAnError()
{
    Query query(m_database->db());
    query.setSql("select 1 a from dual");
    query.open();
    // The same absent name has two outcomes: field() throws, for columns the caller counts on, and
    // findField() returns null, for callers that only want to know whether the column is there.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.field("B"));
    QVERIFY(query.findField("B") == nullptr);
}

void TestQuery::valuesKeepTheirKinds()
{
    // The 250 milliseconds are there to show what each engine keeps: 08:15:30.250 on the embedded
    // one, 08:15:30.000 on the server.
    const QDateTime moment(QDate(2026, 12, 15), QTime(8, 15, 30, 250));
    m_database->exec("insert into kelta.clausula_in (chave, numero, data, caracter) values (:c, :n, :d, :t)",
                     {{"c", 5}, {"n", 7}, {"d", moment}, {"t", "texto"}});
    Query query(m_database->db());
    // The last column is an expression, for which the embedded engine has no declared type, so its
    // kind can't be taken from a column declaration as it can for the other four.
    query.setSql("select chave, numero, data, caracter, caracter || 'x' expressao from kelta.clausula_in");
    query.open();
    // The 7 was bound as an int and must still read back as a double.
    QCOMPARE(query.field("NUMERO").value().typeId(), int(QMetaType::Double));
    QCOMPARE(query.field("NUMERO").asFloat(), 7.0);
    QCOMPARE(query.field("DATA").type(), FieldType::DateTime);
    // The server's date holds whole seconds, as Oracle's does; the embedded engine's day
    // numbers keep the milliseconds too.
    QCOMPARE(query.field("DATA").asDateTime(),
             TestDatabase::onServer() ? QDateTime(moment.date(), QTime(8, 15, 30)) : moment);
    QCOMPARE(query.field("CARACTER").asString(), QString("texto"));
    QCOMPARE(query.field("EXPRESSAO").asString(), QString("textox"));
    // The table holds one row, so this step goes past the end. The fields can still be asked for
    // there, and read as null instead of keeping the last row's 7.
    query.next();
    QVERIFY(query.eof());
    QVERIFY(query.field("NUMERO").isNull());
}

// The embedded dialect reads the engine directly; other engines' dialects read what Qt's
// driver hands over. Both must store the same values.
void TestQuery::rowsReadByTheEngineAsByTheDriver()
{
    if (TestDatabase::onServer())
        QSKIP("the server's dialect reads its rows through Qt's driver, the very reading compared against");
    // The values are picked to expose lossy reading. -9007199254740993 is one beyond what a double
    // can hold exactly, and would turn into -9007199254740992 on its way through one. The second
    // row has empty text and an empty blob, which must read alike both ways, and text in a column
    // that is null in the first row.
    const QString sql = "select 1, -9007199254740993, 0.25, 'Açúcar', x'00ff', null union all "
                        "select 2, 0, -1.5, '', zeroblob(0), 'fim'";
    // Runs the statement afresh for each dialect, because a forward-only cursor can be read
    // through only once.
    auto readWith = [&](const SqlDialect &dialect) {
        QSqlQuery cursor(m_database->db().connection());
        // Qt wants this set before exec; the driver then need not cache rows for moving backwards.
        cursor.setForwardOnly(true);
        // Asks the driver for fractions as doubles, so that 0.25 is not cut to an integer.
        cursor.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble);
        // Qt Test's checks leave with a plain return, which a lambda returning a RowStore can't
        // do, so a failure here stops the program.
        if (!cursor.exec(sql))
            qFatal("%s", qPrintable(cursor.lastError().text()));
        RowStore rows;
        dialect.readRows(cursor, rows);
        return rows;
    };
    const RowStore byEngine = readWith(m_database->db().dialect());
    const RowStore byDriver = readWith(OracleDialect());
    QCOMPARE(byEngine.rowCount(), 2);
    QCOMPARE(byDriver.rowCount(), 2);
    for (int row = 0; row < 2; ++row)
        QCOMPARE(byEngine.row(row), byDriver.row(row));
    // Agreement between the two readings would also hold if both were wrong alike, so one row is
    // checked against literal values. The blob's size is given because its first byte is zero:
    // taken as a C string it would be empty.
    QCOMPARE(byEngine.row(0),
             QVariantList({1LL, -9007199254740993LL, 0.25, QString("Açúcar"), QByteArray("\x00\xff", 2), QVariant()}));
}

void TestQuery::engineErrorCarriesTheEngineText()
{
    Query query(m_database->db());
    query.setSql("select * from kelta.nao_existe");
    try {
        query.open();
        QFAIL("the statement must fail");
    } catch (const DatabaseError &error) {
        // The server's message is compared by its beginning only, the embedded engine's in full.
        if (TestDatabase::onServer())
            QVERIFY2(error.text().startsWith("ERROR:  relation \"kelta.nao_existe\" does not exist"),
                     qPrintable(error.text()));
        else
            QCOMPARE(error.text(), QString("no such table: kelta.nao_existe"));
    }
    // An open that throws must leave the query closed, not half open.
    QVERIFY(!query.isOpen());
}

void TestQuery::linesAreOneStatement()
{
    Query query(m_database->db());
    // sql() gives access to the statement's lines for changing in place. They must be joined with
    // a separator: run together, the first two would read "nfrom dual". The comment line must not
    // swallow the condition after it.
    query.sql() = QStringList{"select count(*) n", "from dual", "/* Clausula WHERE */", "where 1 = :um"};
    // The statement writes :um and the value is set as UM, so parameter names match without regard
    // to case. With 1 bound the condition holds and the count is 1; with null it would be 0.
    query.setParam("UM", 1);
    query.open();
    QCOMPARE(query.field("N").asInteger(), 1);
}

void TestQuery::statementTranslatedAheadRunsAsWritten()
{
    Query query(m_database->db());
    query.setSql("select nvl(:valor, 'vazio') v, kelta.pkg_kelta.get_empresa empresa from dual");
    // Translation happens before the parameter has a value, so its result can't depend on one. The
    // null set afterwards must still reach nvl, which answers 'vazio'.
    query.translateAhead();
    query.setParam("valor", QVariant());
    query.open();
    QCOMPARE(query.field("V").asString(), QString("vazio"));
}

void TestQuery::rawStatementKeepsItsLines_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");

    QTest::newRow("one line") << "select 1 from dual" << QStringList{"select 1 from dual"};
    QTest::newRow("framing dropped") << "\nselect 1\n  from dual\n" << QStringList{"select 1", "  from dual"};
    // The lines are indented by 8, 15 and 10 spaces. The smallest, 8, is taken off each, leaving
    // 0, 7 and 2. The last line, with only 4 spaces, is dropped and doesn't lower that minimum.
    QTest::newRow("common indentation dropped") << "\n        SELECT a,\n               b\n          FROM t\n    "
                                                << QStringList{"SELECT a,", "       b", "  FROM t"};
    // The empty line has no indentation of its own, yet the 4 spaces common to the other lines are
    // still removed: blank lines don't count towards the minimum.
    QTest::newRow("blank line kept as a line") << "\n    select 1\n\n    /* Clausula WHERE */\n"
                                               << QStringList{"select 1", "", "/* Clausula WHERE */"};
    // The first line starts at column 0, so nothing is common and SET keeps its three spaces.
    QTest::newRow("trailing spaces of a line kept") << "\nUPDATE t \n   SET a = 1\n"
                                                    << QStringList{"UPDATE t ", "   SET a = 1"};
}

void TestQuery::rawStatementKeepsItsLines()
{
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    QCOMPARE(sqlLines(text), lines);
}

void TestQuery::transactionSpansSchemas_data()
{
    QTest::addColumn<bool>("commit");
    QTest::addColumn<int>("rowsAfter");
    QTest::newRow("commit keeps all") << true << 3;
    QTest::newRow("rollback undoes all") << false << 0;
}

// Two shared schemas and the session's own work table in one transaction.
void TestQuery::transactionSpansSchemas()
{
    QFETCH(bool, commit);
    QFETCH(int, rowsAfter);
    Database &db = m_database->db();
    db.startTransaction();
    m_database->exec("insert into kelta.mensagem_erro (id_mensagem_erro, trecho, mensagem) values (900, 'x', 'y')");
    m_database->exec("insert into kelta_fis.sequence_state (sequence_name, last_value) values ('sq_teste', 1)");
    m_database->exec("insert into kelta.clausula_in (chave, numero) values (1, 1)");
    commit ? db.commit() : db.rollback();
    QVERIFY(!db.inTransaction());
    // One row went into each of three tables, so the sum is 3 or 0. A sum of 1 or 2 would mean
    // that the transaction had covered only some of the schemas.
    QCOMPARE(m_database->value("select count(*) from kelta.mensagem_erro where id_mensagem_erro = 900").toInt()
                 + m_database->value("select count(*) from kelta_fis.sequence_state where sequence_name = 'sq_teste'")
                       .toInt()
                 + m_database->value("select count(*) from kelta.clausula_in").toInt(),
             rowsAfter);
}

void TestQuery::startTransactionOpensOnlyOne()
{
    Database &db = m_database->db();
    db.startTransaction();
    // Starting again inside an open transaction is accepted and nests nothing: the single rollback
    // below undoes the insert.
    db.startTransaction();
    m_database->exec("insert into kelta.clausula_in (chave, numero) values (1, 1)");
    db.rollback();
    // Nothing is open any more, and a rollback must then pass without an error.
    db.rollback();
    QCOMPARE(clausulaRows(), 0);
}

void TestQuery::transactionGuard_data()
{
    using Failure = Database::StatementFailure;
    QTest::addColumn<Failure>("onStatementFailure");
    QTest::addColumn<bool>("openedByCaller");
    QTest::addColumn<bool>("committed");
    // Rows left in the work table once the guard is gone: one from the guarded block, plus one
    // from the caller when it opened the transaction first.
    QTest::addColumn<int>("rowsKept");
    QTest::newRow("committed") << Failure::UndoesItself << false << true << 1;
    QTest::newRow("left without commit") << Failure::UndoesItself << false << false << 0;
    // The guard joins a transaction already open instead of nesting in it, so its commit stores
    // the caller's row as well: 1 + 1 = 2. In the next row, leaving without commit takes both
    // away.
    QTest::newRow("commits the caller's transaction too") << Failure::UndoesItself << true << true << 2;
    QTest::newRow("rolls back the caller's transaction too") << Failure::UndoesItself << true << false << 0;
    QTest::newRow("abandoned on failure, committed") << Failure::AbandonsTheTransaction << false << true << 1;
    QTest::newRow("abandoned on failure, left without commit")
        << Failure::AbandonsTheTransaction << false << false << 0;
}

void TestQuery::transactionGuard()
{
    QFETCH(Database::StatementFailure, onStatementFailure);
    QFETCH(bool, openedByCaller);
    QFETCH(bool, committed);
    QFETCH(int, rowsKept);
    Database &db = m_database->db();
    if (openedByCaller) {
        db.startTransaction();
        m_database->exec("insert into kelta.clausula_in (chave, numero) values (1, 1)");
    }
    {
        // The enclosing braces matter: the guard's destructor, which rolls back when commit() was
        // not called, has to run before the checks below.
        Transaction transaction(db, onStatementFailure);
        m_database->exec("insert into kelta.clausula_in (chave, numero) values (1, 2)");
        if (committed)
            transaction.commit();
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(clausulaRows(), rowsKept);
}

void TestQuery::guardKeepsTheErrorThatEndedTheWork()
{
    Database &db = m_database->db();
    try {
        Transaction transaction(db);
        m_database->exec("insert into kelta.clausula_in (chave, numero) values (1, 1)");
        // The engine ends the transaction behind the guard's back: its rollback then fails.
        QSqlQuery(db.connection()).exec("ROLLBACK");
        // This throws, and unwinding destroys the guard, whose rollback has no transaction left to
        // end. That second failure must stay inside the destructor, as an exception leaving it
        // during unwinding would terminate the program. The error caught below is therefore the
        // one from this insert.
        m_database->exec("insert into tabela_que_nao_existe values (1)");
        QFAIL("the statement must fail");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.text().contains("tabela_que_nao_existe"), qPrintable(error.text()));
    }
    // The Database must count the transaction as ended even though the guard's rollback failed;
    // otherwise a later startTransaction() would take it as still open.
    QVERIFY(!db.inTransaction());
    QCOMPARE(clausulaRows(), 0);
}

// A transaction that a failure abandons takes no savepoint per statement: a failure caught
// inside and passed over must not let it commit as if everything had been stored.
void TestQuery::abandonedTransactionCannotCommit()
{
    Database &db = m_database->db();
    Transaction transaction(db, Database::StatementFailure::AbandonsTheTransaction);
    m_database->exec("insert into kelta.clausula_in (chave, numero) values (1, 1)");
    // The macro catches the exception, so the guard lives on with a failed statement behind it,
    // just like code that passes over an error.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, m_database->exec("insert into tabela_que_nao_existe values (1)"));
    try {
        // The commit must throw and undo the first insert too, although that one succeeded.
        transaction.commit();
        QFAIL("the transaction must not commit");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.text().contains("rolled back"), qPrintable(error.text()));
    }
    QVERIFY(!db.inTransaction());
    QCOMPARE(clausulaRows(), 0);
    // The next transaction is one of the usual kind, where a failed statement undoes itself.
    db.startTransaction();
    QVERIFY(db.statementsUndoThemselves());
    // The first guard is still in scope and is destroyed only after this, when no transaction is
    // open.
    db.rollback();
}

void TestQuery::refusedFunctionIsReported()
{
    if (TestDatabase::onServer())
        QSKIP("the functions the embedded engine is given are the embedded engine's own");
    sqlite3 *engine = sqliteEngineOf(m_database->db().connection());
    // The engine takes at most 127 arguments.
    try {
        defineSqliteFunction(engine, QStringLiteral("demais_argumentos"), 1000, SQLITE_UTF8, nullptr,
                             [](sqlite3_context *context, int, sqlite3_value **) { sqlite3_result_null(context); });
        QFAIL("the engine must refuse the function");
    } catch (const DatabaseError &error) {
        // The error must name the function, so that one refused registration can be told from the
        // others.
        QVERIFY2(error.text().contains("demais_argumentos"), qPrintable(error.text()));
    }
}

void TestQuery::closingTheConnectionClosesItsQueries()
{
    Query first(m_database->db());
    first.setSql("select 1 a from dual");
    first.open();
    // The Database reaches the queries open on it: the Query object stays alive in its owner's
    // hands and merely reports itself closed.
    m_database->db().closeQueries();
    QVERIFY(!first.isOpen());
}

// The second run of a statement takes the cursor the first one prepared, with the values of
// its own parameters.
void TestQuery::preparedStatementRunsAgainWithNewValues()
{
    for (int key : {1, 2})
        m_database->exec("insert into kelta.clausula_in (chave, numero) values (:c, :n)",
                         {{"c", key}, {"n", key * 10}});
    // Taken after the inserts, which may leave a prepared cursor of their own, so that the
    // difference at the end is due to the select alone.
    const qsizetype kept = m_database->db().preparedCursors().size();
    Query query(m_database->db());
    query.setSql("select numero from kelta.clausula_in where chave = :c");
    // The expected values are 10, 20 and 10 again. Going back to key 1 would reveal a value or row
    // left from the run before. The query is opened again without a close in between.
    for (int key : {1, 2, 1}) {
        query.setParam("c", key);
        query.open();
        QCOMPARE(query.field("NUMERO").asInteger(), key * 10);
    }
    query.close();
    // Three runs of one text add a single cursor.
    QCOMPARE(m_database->db().preparedCursors().size(), kept + 1);
}

void TestQuery::openQueriesOfOneStatementKeepTheirOwnRows()
{
    const QString sql = "select 1 n from dual union all select 2 from dual";
    const qsizetype kept = m_database->db().preparedCursors().size();
    Query first(m_database->db());
    Query second(m_database->db());
    first.setSql(sql);
    second.setSql(sql);
    first.open();
    second.open();
    // Only the second query moves, to 2; the first must still stand on 1, so neither position nor
    // rows are shared through the common statement.
    second.next();
    QCOMPARE(second.field("N").asInteger(), 2);
    QCOMPARE(first.field("N").asInteger(), 1);
    first.next();
    QCOMPARE(first.field("N").asInteger(), 2);
    first.close();
    second.close();
    // Each gave the statement back as soon as it had read its rows: one prepared cursor
    // served both.
    QCOMPARE(m_database->db().preparedCursors().size(), kept + 1);
}

// A query standing on one of its rows holds none of the engine's locks: another terminal
// stores a row and commits meanwhile (on the embedded engine its commit would otherwise wait
// for this connection's read lock, and give up).
void TestQuery::openQueryLetsAnotherTerminalWrite()
{
    m_database->createTable("create table main.caixa_teste (id NUMBER)");
    // Two rows, so that the query is still in the middle of its result when the others write.
    m_database->exec("insert into main.caixa_teste (id) select 1 from dual union all select 2 from dual");
    Query query(m_database->db());
    query.setSql("select id from main.caixa_teste order by id");
    query.open();
    QCOMPARE(query.field("ID").asInteger(), 1);
    const auto other = m_database->anotherTerminal();
    other->exec("insert into main.caixa_teste (id) values (3)");
    // This connection writes as well while its own query is open.
    m_database->exec("insert into main.caixa_teste (id) values (4)");
    // The result was read when the query opened: after 2 comes the end, without the 3 and 4 stored
    // since, although the table now counts four rows.
    query.next();
    QCOMPARE(query.field("ID").asInteger(), 2);
    query.next();
    QVERIFY(query.eof());
    QCOMPARE(m_database->value("select count(*) from main.caixa_teste").toInt(), 4);
}

void TestQuery::failedStatementIsNotKept()
{
    const qsizetype kept = m_database->db().preparedCursors().size();
    Query query(m_database->db());
    query.setSql("select to_date(:d, 'DD/MM/YYYY') dia from dual");
    // February has no 31st day, so the statement itself is well formed and fails over its value.
    query.setParam("d", "31/02/2026");
    QVERIFY_THROWS_EXCEPTION(DatabaseError, query.open());
    // The cursor of the failed run is dropped, not put with those kept for reuse.
    QCOMPARE(m_database->db().preparedCursors().size(), kept);
    // The same Query recovers with a new value alone; its text need not be set again.
    query.setParam("d", "15/12/2026");
    query.open();
    QCOMPARE(query.field("DIA").asDateTime().date(), QDate(2026, 12, 15));
}

// A long result's cursor is kept for its next run too, which reads the rows anew.
void TestQuery::cursorThatReadManyRowsServesItsNextRun()
{
    const qsizetype kept = m_database->db().preparedCursors().size();
    QStringList digits;
    for (int d = 0; d <= 10; ++d)
        digits.append(QString("select %1 d from dual").arg(d));
    const QString eleven = "(" + digits.join(" union all ") + ")";
    Query query(m_database->db());
    // With a.d and b.d each running from 0 to 10, a.d * 11 + b.d gives every number from 0 to 120
    // once. From 0 there are 11 * 11 = 121 rows starting at 0; from 5 there are 6 * 11 = 66
    // starting at 55.
    query.setSql("select a.d * 11 + b.d n from " + eleven + " a, " + eleven + " b where a.d >= :desde order by 1");
    for (const int from : {0, 5}) {
        query.setParam("desde", from);
        query.open();
        // The rows are taken before close() and read after it, so the RowStore must hold them
        // independently of the query.
        const RowStore rows = query.takeRows();
        query.close();
        QCOMPARE(rows.rowCount(), (11 - from) * 11);
        QCOMPARE(rows.value(0, 0).toInt(), from * 11);
        // The same count in both rounds shows that the second run added no cursor.
        QCOMPARE(m_database->db().preparedCursors().size(), kept + 1);
    }
}

void TestQuery::preparedStatementsAreBounded()
{
    // Each number makes a different statement text, so no two of these can share a cursor, and
    // eight more are run than may be kept.
    for (int n = 0; n < PreparedCursors::capacity + 8; ++n)
        QCOMPARE(m_database->value(QString("select %1 n from dual").arg(n)).toInt(), n);
    // The store stays exactly full: it makes room for newcomers without growing and without being
    // emptied.
    QCOMPARE(m_database->db().preparedCursors().size(), PreparedCursors::capacity);
}

void TestQuery::releasingTheConnectionLetsGoOfPreparedStatements()
{
    // A second Database on the same connection keeps cursors of its own, hence the absolute counts
    // of 1 and 0 below.
    Database module;
    module.adopt(m_database->connectionName());
    Query query(module);
    query.setSql("select 1 n from dual");
    query.open();
    query.close();
    QCOMPARE(module.preparedCursors().size(), 1);
    module.release();
    QCOMPARE(module.preparedCursors().size(), 0);
}

// A function the engine calls for every row keeps its statement for the connection; a use
// while the kept one is still stepping gets a statement of its own.
void TestQuery::keptStatementServesEachUseInTurn()
{
    if (TestDatabase::onServer())
        QSKIP("statements kept for the embedded engine's functions are the embedded engine's own");
    sqlite3 *engine = sqliteEngineOf(m_database->db().connection());
    const char *sql = "SELECT 1 UNION ALL SELECT 2";
    sqlite3_stmt *kept = nullptr;
    {
        SqliteStatement first(engine, sql, SqliteStatement::Lifetime::Connection);
        // Remembered only to be compared: the same address later means the same statement was
        // handed out again.
        kept = first.handle();
        QCOMPARE(first.step(), SQLITE_ROW);
        {
            SqliteStatement meanwhile(engine, sql, SqliteStatement::Lifetime::Connection);
            // Sharing the handle here would disturb the first use, which has read row 1 and still
            // has row 2 to come.
            QVERIFY(meanwhile.handle() != kept);
            QCOMPARE(meanwhile.step(), SQLITE_ROW);
            QCOMPARE(sqlite3_column_int(meanwhile.handle(), 0), 1);
        }
        // The first use carries on from where it stood, whatever was read in between.
        QCOMPARE(first.step(), SQLITE_ROW);
        QCOMPARE(sqlite3_column_int(first.handle(), 0), 2);
    }
    // With both earlier uses ended, the kept statement is free again. It must start over at row 1,
    // not go on after the row 2 that was read last.
    SqliteStatement later(engine, sql, SqliteStatement::Lifetime::Connection);
    QCOMPARE(later.handle(), kept);
    QCOMPARE(later.step(), SQLITE_ROW);
    QCOMPARE(sqlite3_column_int(later.handle(), 0), 1);
}

// The engine refuses to close a connection with statements still prepared: the kept ones
// must go when it closes, and the sequences they serve must hold what they counted.
void TestQuery::keptStatementsLetTheConnectionClose()
{
    if (TestDatabase::onServer())
        QSKIP("the server keeps its sequences itself, with no statements kept by the connection");
    // Taken now because m_database, which provides it, is gone by the time the stored value is
    // read.
    const auto otherTerminal = m_database->anotherTerminal();
    m_database->exec("select kelta_ven.sq_requisicao_produto.nextval from dual");
    // The second draw is the one compared, so the stored value must follow the latest number and
    // not just the first.
    const QVariant drawn = m_database->value("select kelta_ven.sq_requisicao_produto.nextval from dual");
    QSqlDatabase connection = QSqlDatabase::database(m_database->connectionName(), false);
    // The Database lets go of its statements first; only then can the engine close the connection
    // underneath.
    m_database->db().close();
    connection.close();
    // QSqlDatabase::close() returns nothing, so a refusal by the engine shows up only as the
    // connection's last error.
    QCOMPARE(connection.lastError().text(), QString());
    m_database.reset();
    QCOMPARE(otherTerminal->value("select last_value from kelta_ven.sequence_state"
                                  " where sequence_name = 'sq_requisicao_produto'"),
             drawn);
}

void TestQuery::adoptingLeavesTheHostConnectionOpen()
{
    {
        Database module;
        module.adopt(m_database->connectionName());
        QVERIFY(module.isConnected());
        QVERIFY(!module.ownsConnection());
        // An adopted connection is not owned, so neither this close() nor the destructor at the
        // end of the block may shut it for the host.
        module.close();
    }
    // The false matters: by default database() opens a closed connection, and the check would then
    // pass whatever the module had done.
    QVERIFY(QSqlDatabase::database(m_database->connectionName(), false).isOpen());
    QCOMPARE(m_database->value("select 1 from dual").toInt(), 1);
}

// Supplies a main() with a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestQuery)
#include "tst_query.moc"
