// The PostgreSQL dialect: the module's Oracle statements, rewritten, must run on a real
// PostgreSQL server (a private cluster started for the run) with Oracle's meaning.

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/LibpqResults.h"
#include "platform/db/PostgresDialect.h"
#include "platform/db/Query.h"
#include "platform/db/RowStore.h"

#include "DatabaseRows.h"
#include "PostgresCluster.h"

#include <QSqlError>
#include <QSqlQuery>
#include <QSqlResult>
#include <QtTest>

namespace {

// The server's side of the tests: Oracle's date type from orafce, a host-like schema with a
// sequence and two routines named as the dialect names them.
const char *const serverSetup[] = {
    "CREATE EXTENSION orafce",
    "CREATE SCHEMA kelta",
    "CREATE SCHEMA kelta_ven",
    "CREATE SEQUENCE kelta_ven.sq_requisicao_produto",
    "CREATE TABLE kelta_ven.amostra (id NUMERIC, nome VARCHAR(30), data oracle.date, valor NUMERIC)",
    "CREATE FUNCTION kelta.pkg_kelta__get_empresa() RETURNS NUMERIC LANGUAGE sql AS 'SELECT 7'",
    "CREATE FUNCTION kelta.permissao_empresa(empresa NUMERIC) RETURNS NUMERIC LANGUAGE sql "
    "AS 'SELECT CASE WHEN empresa < 3 THEN 1 ELSE 0 END'",
};

// Runs on the raw connection, so the SQL reaches the server with no dialect in between. A failure
// is thrown as std::runtime_error, which initTestCase catches and reports with the server's own
// text.
void runOnServer(const QSqlDatabase &db, const QString &sql)
{
    QSqlQuery query(db);
    if (!query.exec(sql))
        throw std::runtime_error(query.lastError().text().toStdString());
}

// Keeps the statement texts alone, in order, and drops their parameters and bound values. One
// Oracle text may give several statements: a block with two calls that do something gives two.
QStringList translated(const PostgresDialect &dialect, const QString &oracle)
{
    QStringList texts;
    for (const EngineStatement &statement : dialect.translate(oracle))
        texts.append(statement.text);
    return texts;
}

} // namespace

// All tests share one server and one Database. Qt Test runs init() before each test function and
// again before each data row, so a test may change or commit rows of kelta_ven.amostra without
// upsetting the next one. The sequence is not reset.
class TestPostgresDialect : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    // Qt Test pairs a slot ending in _data with the slot of the same name: it fills the table of
    // rows and is not run as a test itself.
    void translation_data();
    void translation();
    void rolePasswordIsBoundNeverStatementText();
    void untranslatable_data();
    void untranslatable();
    void rows_data();
    void rows();
    void rowsReadStraightAsTheDriverReadsThem_data();
    void rowsReadStraightAsTheDriverReadsThem();
    void columnsAsTheDriverDescribesThem_data();
    void columnsAsTheDriverDescribesThem();
    void keptCursorLetsItsRowsGo();
    void sequenceAdvancesOnEachCall();
    void missingSequenceFailsAsInOracle();
    void failedStatementUndoesItselfAlone();
    void savepointLeftByAStatementEndsWithItsTransaction_data();
    void savepointLeftByAStatementEndsWithItsTransaction();
    void rowsStayWhileAnotherStatementRuns();
    void emptyTextIsStoredAsNull();
    void blockRunsEveryStatementInOrder();
    void failingBlockLeavesNothingBehind();
    void databaseWithoutOrafceIsRefused();

private:
    // Declared before m_db, so that even plain destruction, which goes in reverse order, ends the
    // Database before the server it talks to.
    std::unique_ptr<PostgresCluster> m_cluster;
    std::unique_ptr<Database> m_db;
};

void TestPostgresDialect::initTestCase()
{
    // The set-up throws plain exceptions. QFAIL turns them into a failed initTestCase, after which
    // Qt Test runs none of the test functions.
    try {
        m_cluster = std::make_unique<PostgresCluster>();
        const QSqlDatabase server = m_cluster->open(QStringLiteral("pg"));
        // The order of the list matters: the extension brings the oracle.date type that the table
        // uses, and the schemas must exist before what is created in them.
        for (const char *statement : serverSetup)
            runOnServer(server, QString::fromLatin1(statement));
        // The Database adopts the connection after the set-up has run, because adopt() refuses a
        // server without orafce, as databaseWithoutOrafceIsRefused checks.
        m_db = std::make_unique<Database>(QStringLiteral("test"));
        m_db->adopt(QStringLiteral("pg"));
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
}

void TestPostgresDialect::init()
{
    Database &db = *m_db;
    // Oracle's DELETE without FROM, so even the fixture goes through the dialect. It also clears
    // what earlier tests committed, such as the 99 that failedStatementUndoesItselfAlone leaves in
    // row 3.
    DatabaseRows::exec(db, "DELETE kelta_ven.amostra");
    // The expected results below rest on these values: two names that differ in case alone, one
    // date with a time and one at midnight, and nulls in a different column of row 2 than of row
    // 3.
    const QVariantMap rows[] = {
        {{"id", 1}, {"nome", "Caixa"}, {"data", QDateTime(QDate(2026, 12, 1), QTime(10, 30))}, {"valor", 2.5}},
        {{"id", 2}, {"nome", "caixa"}, {"data", QDate(2026, 12, 2)}, {"valor", QVariant()}},
        {{"id", 3}, {"nome", QVariant()}, {"data", QVariant()}, {"valor", 10}},
    };
    for (const QVariantMap &row : rows)
        DatabaseRows::exec(
            db, "insert into kelta_ven.amostra (id, nome, data, valor) values (:id, :nome, :data, :valor)", row);
}

void TestPostgresDialect::cleanupTestCase()
{
    // The order goes from user to server: the Database lets go of the connection, the connection
    // is closed and removed, and the cluster ends last.
    m_db.reset();
    // The false keeps Qt from opening the connection again just to close it. The handle is a
    // temporary that dies with this line, since removeDatabase warns about a connection that is
    // still referred to.
    QSqlDatabase::database(QStringLiteral("pg"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("pg"));
    m_cluster.reset();
}

void TestPostgresDialect::translation_data()
{
    QTest::addColumn<QString>("oracle");
    // A list, because a block becomes several statements. The texts are compared exactly, spaces
    // included.
    QTest::addColumn<QStringList>("engine");

    // An Oracle date holds whole seconds, so the fraction is cut off. statement_timestamp() moves
    // on with each statement, where now() would stand still for a whole transaction.
    const QString sysdate = "CAST(date_trunc('second', statement_timestamp()) AS oracle.date)";
    QTest::newRow("sequence") << "SELECT kelta_ven.sq_requisicao_produto.NEXTVAL SEQUENCIAL FROM DUAL"
                              << QStringList{"SELECT nextval('kelta_ven.sq_requisicao_produto') SEQUENCIAL"};
    // Taking out FROM DUAL leaves the blanks on both sides of it, hence the two spaces before
    // WHERE.
    QTest::newRow("sysdate, dual dropped before where") << "SELECT SYSDATE \"Data\" FROM DUAL WHERE 1 = 1"
                                                        << QStringList{"SELECT " + sysdate + " \"Data\"  WHERE 1 = 1"};
    // The bare word becomes a call, while t.user after its dot stays a column. The alias "USER" is
    // lowered but keeps its quotes, because the test's word lookup reports user as reserved and it
    // could not stand unquoted.
    QTest::newRow("user, but not a column named user")
        << "select user \"USER\" from t where t.user = user"
        << QStringList{"select UPPER(SESSION_USER) \"user\" from t where t.user = UPPER(SESSION_USER)"};
    // The dot between package and routine becomes two underscores, the name is lowered, and the
    // parentheses that Oracle lets the caller omit are added. This hangs on the name being among
    // the serverFunctions of translation().
    QTest::newRow("packaged routine without arguments") << "select KELTA.PKG_KELTA.Get_Empresa EMPRESA from dual"
                                                        << QStringList{"select kelta.pkg_kelta__get_empresa() EMPRESA"};
    // Both dotted names have the same shape. The one the function lookup knows is rewritten, and
    // EMPRESA.CODIGO_EMPRESA, which it does not know, stays a column.
    QTest::newRow("routine with arguments, qualified column")
        << "where KELTA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1"
        << QStringList{"where kelta.permissao_empresa(EMPRESA.CODIGO_EMPRESA)=1"};
    // The parenthesis alone does not make a call: the lookup does not list this name, so the table
    // keeps its spelling.
    QTest::newRow("table followed by a parenthesis is no routine")
        << "INSERT INTO kelta_ven.requisicao_produto(id_requisicao_produto) VALUES (:id)"
        << QStringList{"INSERT INTO kelta_ven.requisicao_produto(id_requisicao_produto) VALUES (?)"};
    // Three statements go in and two come out, as NULL does nothing and is dropped. The procedure
    // call becomes a SELECT of the function that stands for it.
    QTest::newRow("block: call as a select, delete gains its from")
        << "BEGIN  KELTA.PKG_KELTA.SET_EMPRESA(:empresa);  DELETE KELTA.CLAUSULA_IN; NULL; END;"
        << QStringList{"SELECT kelta.pkg_kelta__set_empresa(?)", "DELETE FROM KELTA.CLAUSULA_IN"};
    // PostgreSQL cannot infer a type for a marker that is merely tested for null and refuses the
    // statement, so the marker is cast to text. :c needs no cast, as the comparison with 1 gives
    // it a type.
    QTest::newRow("parameter tested for null only is text")
        << "where :a is null or (:b) is not null or :c = 1"
        << QStringList{"where CAST(? AS TEXT) is null or (CAST(? AS TEXT)) is not null or ? = 1"};
    QTest::newRow("nvl") << "select nvl(valor, 0) from t" << QStringList{"select COALESCE(valor, 0) from t"};
    // Six arguments: the value, the pairs 'F' with SYSDATE and NULL with 0, and the default x. The
    // value is repeated in each branch, so the single :s becomes two markers. IS NOT DISTINCT FROM
    // lets null match null, which a plain = would not.
    QTest::newRow("decode with default, null search")
        << "DECODE(:s, 'F', SYSDATE, NULL, 0, x)"
        << QStringList{"CASE WHEN (?) IS NOT DISTINCT FROM ('F') THEN " + sysdate
                       + " WHEN (CAST(? AS TEXT)) IS NULL THEN 0 ELSE x END"};
    // Three arguments leave no default, so there is no ELSE and a value without a match gives
    // null. The inner DECODE is rewritten in its place as the result of the outer one.
    QTest::newRow("nested decode without default")
        << "decode(a, 1, decode(b, 2, 'x'))"
        << QStringList{"CASE WHEN (a) IS NOT DISTINCT FROM (1) THEN CASE WHEN (b) IS NOT DISTINCT FROM (2) "
                       "THEN 'x' END END"};
    // In PostgreSQL || gives null when one side is null, while CONCAT skips nulls. NULLIF then
    // turns a wholly empty result into null, because Oracle's empty text is null.
    QTest::newRow("concatenation keeps NULL as empty text")
        << "select '(' || to_char(c, '09') || ') ' || nome from t"
        << QStringList{"select NULLIF(CONCAT('(', to_char(c, '09'), ') ', nome), '') from t"};
    // CONCAT takes arguments of any type, so it gives the marker none and the cast has to.
    QTest::newRow("a parameter concatenated is text")
        << "select :a || ' - ' || nome from t"
        << QStringList{"select NULLIF(CONCAT(CAST(? AS TEXT), ' - ', nome), '') from t"};
    // The comparison is true for no row, just as in Oracle, where '' is null and nothing equals
    // null.
    QTest::newRow("empty text is null") << "where nome = ''" << QStringList{"where nome = NULL"};
    QTest::newRow("minus") << "select 1 from dual minus select 2 from dual" << QStringList{"select 1  EXCEPT select 2"};
    // Markers are positional, so a parameter used twice needs two of them, even when its spelling
    // differs in case.
    QTest::newRow("one marker per parameter occurrence")
        << "where a = :Cod or b = :COD" << QStringList{"where a = ? or b = ?"};
    // The NVL( left open at the end lies in a comment. Reading it as a call would send the
    // translator looking for a closing parenthesis that never comes.
    QTest::newRow("strings and comments untouched")
        << "select 'SYSDATE user :x' /* USER DUAL :y */ from t -- NVL("
        << QStringList{"select 'SYSDATE user :x' /* USER DUAL :y */ from t -- NVL("};
    // The table that the second lookup names as a session table moves to pg_temp, the schema of
    // the session's own temporary tables. Its neighbour in the same schema stays where it is.
    QTest::newRow("session table, the other table as written")
        << "select s.name from kelta.KELTA_SESSION s, kelta.clausula_in c"
        << QStringList{"select s.name from pg_temp.KELTA_SESSION s, kelta.clausula_in c"};
    QTest::newRow("session table, delete") << "delete kelta.kelta_session where name like '*BDE*%'"
                                           << QStringList{"delete FROM pg_temp.kelta_session where name like '*BDE*%'"};
    QTest::newRow("subquery in from gains an alias")
        << "select * from(select a from t)order by a"
        << QStringList{"select * from(select a from t) subquery_1 order by a"};
    // The number counts the aliases given, not the subqueries met: the first one here already has
    // x, so the second is subquery_1.
    QTest::newRow("subquery with an alias keeps it, one without gains another")
        << "select * from (select 1 from dual) x join (select 2 from dual) on 1 = 1"
        << QStringList{"select * from (select 1 ) x join (select 2 ) subquery_1 on 1 = 1"};
    // Oracle folds unquoted names to upper case and PostgreSQL to lower case. Quoted "NOME" would
    // therefore miss the column nome on the server, and dropping the quotes makes the two meet.
    // "Data" in mixed case is a name of its own in both.
    QTest::newRow("quoted upper-case name is the unquoted one, other quoted names stay")
        << "select nome \"NOME\", data \"Data\" from t order by \"NOME\", \"Data\""
        << QStringList{"select nome NOME, data \"Data\" from t order by NOME, \"Data\""};
    // The role and its password become two markers of a function call.
    // rolePasswordIsBoundNeverStatementText checks the values that go with them.
    QTest::newRow("set role") << "SET ROLE KELTA_USER IDENTIFIED BY \"se gredo\""
                              << QStringList{"SELECT kelta.set_role(?, ?) AS set_role"};
}

// A server that logs its statements would write a password sent as text.
void TestPostgresDialect::rolePasswordIsBoundNeverStatementText()
{
    // The lookups know no names at all, so the rewriting of SET ROLE is shown not to depend on
    // what the server holds.
    const auto none = [](const QSet<QString> &) { return QSet<QString>(); };
    const PostgresDialect dialect({none, none, none, none});
    const QList<EngineStatement> statements = dialect.translate("SET ROLE KELTA_USER IDENTIFIED BY \"se gredo\"");
    QCOMPARE(statements.size(), 1);
    QVERIFY(!statements.first().text.contains("gredo"));
    // The parameters stand in the order of the markers, and each name is the key to its value in
    // boundValues.
    QCOMPARE(statements.first().parameters, (QStringList{"set_role_name", "set_role_password"}));
    QCOMPARE(statements.first().boundValues,
             (QVariantMap{{"set_role_name", "KELTA_USER"}, {"set_role_password", "se gredo"}}));
}

void TestPostgresDialect::translation()
{
    QFETCH(QString, oracle);
    QFETCH(QStringList, engine);
    // Takes the place of the server's list of functions, so that the expected texts do not depend
    // on what initTestCase created. It is declared before the dialect, whose first lookup refers
    // to it.
    const QSet<QString> serverFunctions{"kelta.pkg_kelta__get_empresa", "kelta.pkg_kelta__set_empresa",
                                        "kelta.permissao_empresa"};
    const PostgresDialect dialect(
        {[&](const QSet<QString> &names) { return QSet<QString>(names) & serverFunctions; },
         [](const QSet<QString> &names) {
             // The names come back as the statement spells them, not lowered, so that both
             // KELTA.KELTA_SESSION and kelta.kelta_session are found.
             QSet<QString> sessionTables;
             for (const QString &name : names)
                 if (name.compare("kelta.kelta_session", Qt::CaseInsensitive) == 0)
                     sessionTables.insert(name);
             return sessionTables;
         },
         {},
         [](const QSet<QString> &words) { return QSet<QString>(words) & QSet<QString>{"user"}; }});
    QCOMPARE(translated(dialect, oracle), engine);
}

void TestPostgresDialect::untranslatable_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QString>("construct");

    QTest::newRow("rowid") << "select rowid from t"
                           << "ROWID";
    QTest::newRow("rownum") << "select * from t where rownum = 1"
                            << "ROWNUM";
    QTest::newRow("outer join") << "select 1 from a, b where a.x = b.x (+)"
                                << "(+)";
    QTest::newRow("hierarchy") << "select 1 from t connect by prior id = pai"
                               << "CONNECT BY";
    // DECODE needs at least a value, a search and a result. With two arguments there is no pair to
    // build a WHEN from.
    QTest::newRow("decode of two") << "select decode(a, 1) from t"
                                   << "DECODE";
}

void TestPostgresDialect::untranslatable()
{
    QFETCH(QString, oracle);
    QFETCH(QString, construct);
    const PostgresDialect dialect({[](const QSet<QString> &) { return QSet<QString>(); }, {}, {}, {}});
    try {
        dialect.translate(oracle);
        QFAIL("an untranslatable statement must be refused");
    } catch (const DatabaseError &error) {
        // The message must name the construct, so that whoever reads the error can find it in the
        // statement.
        QVERIFY2(error.text().contains(construct), qPrintable(error.text()));
    }
}

void TestPostgresDialect::rows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("params");
    // One text per row, with its columns joined by tabs and a null written as nothing.
    QTest::addColumn<QStringList>("expected");

    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    QTest::newRow("nvl") << "select nvl(valor, -1) v from kelta_ven.amostra order by id" << QVariantMap{}
                         << QStringList{"2.5", "-1", "10"};
    QTest::newRow("empty text is null in nvl")
        << "select nvl('', 'x') v from dual" << QVariantMap{} << QStringList{"x"};
    QTest::newRow("empty bound text is null")
        << "select nvl(:nome, 'nulo') v from dual" << QVariantMap{{"nome", ""}} << QStringList{"nulo"};
    QTest::newRow("decode picks a pair") << "select decode(:x, 1, 'um', 2, 'dois', 'outro') v from dual"
                                         << QVariantMap{{"x", 2}} << QStringList{"dois"};
    QTest::newRow("decode default") << "select decode(:x, 1, 'um', 2, 'dois', 'outro') v from dual"
                                    << QVariantMap{{"x", 7}} << QStringList{"outro"};
    QTest::newRow("decode without default gives null")
        << "select nvl(decode(:x, 1, 'um'), 'nulo') v from dual" << QVariantMap{{"x", 7}} << QStringList{"nulo"};
    // The null search becomes IS NULL, so a null value finds it. With a plain = the result would
    // be 'valor'.
    QTest::newRow("decode matches null with null") << "select decode(:x, null, 'nulo', 'valor') v from dual"
                                                   << QVariantMap{{"x", QVariant()}} << QStringList{"nulo"};
    // Without DUAL the SELECT has no FROM, and count(*) over that single implied row gives 1 when
    // the condition holds.
    QTest::newRow("bound null tested for null")
        << "select count(*) n from dual where :x is null" << QVariantMap{{"x", QVariant()}} << QStringList{"1"};
    // The empty :c is bound as null and matches '', so the condition becomes nome = nome. That is
    // true for rows 1 and 2 but not for row 3, whose name is null: 2 rows.
    QTest::newRow("decode with '' keeps the column when empty")
        << "select count(*) n from kelta_ven.amostra where nome = decode(:c, '', nome, :c)" << QVariantMap{{"c", ""}}
        << QStringList{"2"};
    // 'Caixa' does not match '', so DECODE gives its default, :c itself. Row 2 holds 'caixa' and
    // stays out, as the comparison minds case.
    QTest::newRow("decode with '' filters when given")
        << "select id from kelta_ven.amostra where nome = decode(:c, '', nome, :c)" << QVariantMap{{"c", "Caixa"}}
        << QStringList{"1"};
    // The value is bound as a floating 0.0 and must still match the whole number 0. The condition
    // is then id = id, true for all three rows.
    QTest::newRow("decode 0 means every row")
        << "select count(*) n from kelta_ven.amostra where id = DECODE(:almoxarifado, 0, id, :almoxarifado)"
        << QVariantMap{{"almoxarifado", 0.0}} << QStringList{"3"};
    // With 'F' the first DECODE gives the date and the second finds no match for 'A' and gives
    // null. The null results must not change the type, or to_char would not take them.
    QTest::newRow("decode gives a date or null")
        << "select to_char(decode(:s, 'F', sysdate, null), 'YYYY') f, nvl(to_char(decode(:s, 'A', sysdate, null), "
           "'YYYY'), 'nulo') a "
           "from dual"
        << QVariantMap{{"s", "F"}} << QStringList{QString::number(QDate::currentDate().year()) + "\tnulo"};
    // Row 2 was stored from a date without a time, so it comes back at midnight and is written
    // without one.
    QTest::newRow("date column keeps its wall-clock time")
        << "select data from kelta_ven.amostra where id in (1, 2) order by id" << QVariantMap{}
        << QStringList{"01/12/2026 10:30:00", "02/12/2026"};
    QTest::newRow("trunc of a date drops the time") << "select id from kelta_ven.amostra where trunc(data) = :dia"
                                                    << QVariantMap{{"dia", QDate(2026, 12, 1)}} << QStringList{"1"};
    QTest::newRow("date plus days")
        << "select to_char(data + 1, 'DD/MM/YYYY HH24:MI') d from kelta_ven.amostra where id = 1" << QVariantMap{}
        << QStringList{"02/12/2026 10:30"};
    // The upper bound is midnight of 2 December, and row 2 lies exactly on it, so it counts.
    QTest::newRow("date between bound dates, both ends included")
        << "select id from kelta_ven.amostra where data between :a and :b order by id"
        << QVariantMap{{"a", QDateTime(QDate(2026, 12, 1), QTime(10, 30))}, {"b", QDate(2026, 12, 2)}}
        << QStringList{"1", "2"};
    QTest::newRow("trunc by month")
        << "select to_char(trunc(data, 'MM'), 'DD/MM/YYYY') d from kelta_ven.amostra where id = 2" << QVariantMap{}
        << QStringList{"01/12/2026"};
    QTest::newRow("sysdate is the current date")
        << "select to_char(trunc(sysdate), 'DD/MM/YYYY') d from dual" << QVariantMap{} << QStringList{today};
    QTest::newRow("future-days limit") << "select trunc((sysdate) + 5) as data_limite from dual" << QVariantMap{}
                                       << QStringList{QDate::currentDate().addDays(5).toString("dd/MM/yyyy")};
    QTest::newRow("user is the session's user")
        << "select user \"USER\" from dual" << QVariantMap{} << QStringList{"OPERADOR"};
    // The blank in "( 07)" is the place to_char keeps for a minus sign.
    QTest::newRow("company caption") << "select '('||to_char(7,'09')||') '||'KELTA' razao_social from dual"
                                     << QVariantMap{} << QStringList{"( 07) KELTA"};
    // 'a' || null || 'b' gives "ab", while null || '' is empty as a whole, hence null, and nvl
    // replaces it.
    QTest::newRow("null concatenates as empty text")
        << "select 'a' || null || 'b' v, nvl(null || '', 'nulo') w from dual" << QVariantMap{}
        << QStringList{"ab\tnulo"};
    QTest::newRow("minus")
        << "select id from kelta_ven.amostra minus select id from kelta_ven.amostra where id = 2 order by 1"
        << QVariantMap{} << QStringList{"1", "3"};
    // Names match whatever their case: the value "Id" serves both :ID and :id. With 1 the
    // condition asks for rows 1 and 2.
    QTest::newRow("parameter used twice, any case")
        << "select id from kelta_ven.amostra where id = :ID or id = :id + 1 order by id" << QVariantMap{{"Id", 1}}
        << QStringList{"1", "2"};
    QTest::newRow("packaged routine without arguments")
        << "select KELTA.PKG_KELTA.Get_Empresa EMPRESA from dual" << QVariantMap{} << QStringList{"7"};
    // The routine gives 1 for a number below 3, so rows 1 and 2 pass and row 3 does not.
    QTest::newRow("routine with arguments")
        << "select id from kelta_ven.amostra where KELTA.PERMISSAO_EMPRESA(id) = 1 order by id" << QVariantMap{}
        << QStringList{"1", "2"};
}

void TestPostgresDialect::rows()
{
    QFETCH(QString, sql);
    QFETCH(QVariantMap, params);
    QFETCH(QStringList, expected);
    try {
        QCOMPARE(DatabaseRows::rows(*m_db, sql, params), expected);
    } catch (const DatabaseError &error) {
        QFAIL(error.what());
    }
}

void TestPostgresDialect::rowsReadStraightAsTheDriverReadsThem_data()
{
    QTest::addColumn<QString>("expression");
    // False for the types only the driver converts: their rows are read through it.
    QTest::addColumn<bool>("straight");
    QTest::newRow("whole number") << "cast(-42 as integer)" << true;
    // This is 2^53 + 1, the first whole number a double cannot hold: a detour through floating
    // point would change it.
    QTest::newRow("big whole number") << "cast(9007199254740993 as bigint)" << true;
    QTest::newRow("NUMBER with a fraction") << "valor" << true;
    QTest::newRow("float") << "cast(0.1 as double precision)" << true;
    QTest::newRow("text with accents") << "'AÇÚCAR ' || nome" << true;
    QTest::newRow("padded text") << "cast('ab' as char(4))" << true;
    QTest::newRow("date and time") << "data" << true;
    QTest::newRow("date only") << "cast(data as date)" << true;
    // A QDateTime holds milliseconds, so the fourth digit must be rounded or cut exactly as the
    // driver does it.
    QTest::newRow("fraction of a second") << "timestamp '2026-12-01 10:30:15.1236'" << true;
    QTest::newRow("microseconds") << "timestamp '2026-12-01 10:30:15.123456'" << true;
    // Rounding this to milliseconds would carry into the next second, the case where two ways of
    // reading differ most.
    QTest::newRow("a second's last fraction") << "timestamp '2026-12-01 10:30:15.9999'" << true;
    QTest::newRow("before the epoch") << "timestamp '1899-12-29 23:59:59'" << true;
    QTest::newRow("no date at all") << "cast('infinity' as timestamp)" << true;
    QTest::newRow("truth") << "id = 1" << true;
    QTest::newRow("empty") << "cast(null as numeric)" << true;
    // The number of an extension's type is given out when the extension is installed, so it is not
    // a constant as those of the built-in types are.
    QTest::newRow("an extension's text type") << "cast(nome as varchar2(20))" << true;
    QTest::newRow("object id, read as text") << "cast(cast(id as integer) as oid)" << true;
    QTest::newRow("time of day") << "time '10:30:15'" << false;
    QTest::newRow("bytes") << "cast(nome as bytea)" << false;
}

// The dialect reads the server's rows itself, without the driver's values: every kind of
// value must come out as the driver's would, once made the module's value.
void TestPostgresDialect::rowsReadStraightAsTheDriverReadsThem()
{
    QFETCH(QString, expression);
    QFETCH(bool, straight);
    QVERIFY2(LibpqResults::loaded(), "the server's client library was not found: rows would all go through the driver");
    const SqlDialect &dialect = m_db->dialect();
    // The expressions are Oracle's, such as the || with a null name in row 3, so they are
    // translated before the raw cursor runs them. The cast holds because the adopted server is a
    // PostgreSQL one.
    const QString sql = translated(static_cast<const PostgresDialect &>(dialect),
                                   "select " + expression + " v from kelta_ven.amostra order by id")
                            .first();
    QSqlQuery cursor(m_db->connection());
    cursor.setNumericalPrecisionPolicy(QSql::LowPrecisionDouble); // as the module's queries read
    QVERIFY2(cursor.exec(sql), qPrintable(cursor.lastError().text()));
    const FieldType type = dialect.columns(cursor, sql).first().type;
    // Without this check a type that quietly fell back to the driver would pass, the driver being
    // compared with itself.
    QCOMPARE(PostgresDialect::readsStraight(cursor), straight);
    RowStore read;
    dialect.readRows(cursor, read);
    // Runs again because the first reading has used up the cursor. The order by id makes the two
    // results comparable row by row.
    QVERIFY2(cursor.exec(sql), qPrintable(cursor.lastError().text()));
    RowStore throughTheDriver;
    // Naming the base class skips the virtual call, so the rows are read by the general way
    // through the driver and not by the dialect's own.
    dialect.SqlDialect::readRows(cursor, throughTheDriver);
    QCOMPARE(read.rowCount(), throughTheDriver.rowCount());
    // Values, not only what the module makes of them: a changed row's values go back to the
    // server as they were read.
    for (int row = 0; row < read.rowCount(); ++row)
        QCOMPARE(read.row(row), throughTheDriver.row(row));
    for (int row = 0; row < read.rowCount(); ++row)
        QCOMPARE(dialect.fromEngine(read.value(row, 0), type),
                 dialect.fromEngine(throughTheDriver.value(row, 0), type));
}

void TestPostgresDialect::columnsAsTheDriverDescribesThem_data()
{
    QTest::addColumn<QString>("expression");
    QTest::newRow("varying text") << "cast(nome as varchar(30))";
    QTest::newRow("padded text") << "cast('ab' as char(4))";
    QTest::newRow("an extension's text type") << "cast(nome as varchar2(20))";
    QTest::newRow("text without a length") << "nome || ''";
    QTest::newRow("NUMBER with a scale") << "cast(valor as numeric(10, 2))";
    // One expression may give several columns, as the whole list of descriptions is compared.
    QTest::newRow("whole numbers") << "cast(id as integer), cast(id as bigint), cast(id as smallint)";
    QTest::newRow("floats") << "cast(0.5 as real), cast(0.5 as double precision)";
    QTest::newRow("dates and times") << "data, cast(data as date), cast(data as timestamptz), time '10:30'";
    QTest::newRow("bits") << "cast(b'101' as bit(3)), cast(b'1' as varbit(5))";
    QTest::newRow("truth, bytes and object ids") << "id = 1, cast(nome as bytea), cast(cast(id as integer) as oid)";
}

// The dialect describes the columns from the server's result, not through the driver (which
// asks the server for each new table's name): names, kinds and text lengths must be the
// driver's. A cursor read forward only still takes the driver's description.
void TestPostgresDialect::columnsAsTheDriverDescribesThem()
{
    QFETCH(QString, expression);
    const QString sql = "select " + expression + " from kelta_ven.amostra";
    const SqlDialect &dialect = m_db->dialect();
    // Reduces each column to a tuple, so that one comparison of lists covers name, kind and
    // length.
    const auto described = [&](const QSqlQuery &cursor) {
        QList<std::tuple<QString, FieldType, int>> columns;
        for (const EngineColumn &column : dialect.columns(cursor, sql))
            columns.append({column.name, column.type, column.size});
        return columns;
    };
    QSqlQuery fromTheServer(m_db->connection());
    QVERIFY2(fromTheServer.exec(sql), qPrintable(fromTheServer.lastError().text()));
    QSqlQuery forwardOnly(m_db->connection());
    // Must be set before exec(), as it decides how the driver fetches the result. This cursor
    // supplies the driver's description to compare with.
    forwardOnly.setForwardOnly(true);
    QVERIFY2(forwardOnly.exec(sql), qPrintable(forwardOnly.lastError().text()));
    // Two empty lists would be equal and prove nothing.
    QVERIFY(!described(fromTheServer).isEmpty());
    QCOMPARE(described(fromTheServer), described(forwardOnly));
}

// Qt's driver holds a statement's rows until its next run: a cursor kept prepared must not
// hold a long list's rows beside the dataset's copy of them.
void TestPostgresDialect::keptCursorLetsItsRowsGo()
{
    const SqlDialect &dialect = m_db->dialect();
    QSqlQuery cursor(m_db->connection());
    // $1 is PostgreSQL's own marker, as this statement goes to the driver without the dialect. The
    // cast tells the server which generate_series is meant.
    QVERIFY(cursor.prepare("select n from generate_series(1, $1::integer) n"));
    // The second run, with fewer rows, shows that the prepared cursor still works after its rows
    // were let go and that none of the first 500 come back.
    for (const int count : {500, 3}) {
        cursor.addBindValue(count);
        QVERIFY2(cursor.exec(), qPrintable(cursor.lastError().text()));
        // A reader that checks the cursor's error after reading must not find the last run's.
        QVERIFY2(!cursor.lastError().isValid(), qPrintable(cursor.lastError().text()));
        RowStore rows;
        dialect.readRows(cursor, rows);
        QCOMPARE(rows.rowCount(), count);
        QVERIFY(dialect.letRowsGo(cursor));
        // For this driver the handle is a pointer to libpq's result, wrapped in a QVariant.
        // constData() gives the address of that pointer, so the comparison below reads the pointer
        // itself: null means that the result is no longer held.
        const QVariant result = cursor.result()->handle();
        QVERIFY(result.isValid());
        QCOMPARE(*static_cast<const void *const *>(result.constData()), nullptr);
    }
}

void TestPostgresDialect::sequenceAdvancesOnEachCall()
{
    const QString next = "SELECT kelta_ven.sq_requisicao_produto.NEXTVAL SEQUENCIAL FROM DUAL";
    // The later calls are compared with this value and not with fixed numbers, since other tests
    // may have advanced the sequence.
    const double first = DatabaseRows::value(*m_db, next).toDouble();
    QCOMPARE(DatabaseRows::value(*m_db, next).toDouble(), first + 1);
    // Upper-case spelling, a leading blank and a missing alias must still reach the same sequence.
    QCOMPARE(DatabaseRows::value(*m_db, " select KELTA_VEN.SQ_REQUISICAO_PRODUTO.nextval from dual").toDouble(),
             first + 2);
}

void TestPostgresDialect::missingSequenceFailsAsInOracle()
{
    try {
        DatabaseRows::value(*m_db, "select kelta_ven.sq_nada.nextval from dual");
        QFAIL("a missing sequence must fail");
    } catch (const DatabaseError &error) {
        // The text is Oracle's own, compared whole, and not the server's message about a missing
        // relation.
        QCOMPARE(error.text(), QString("ORA-02289: sequence does not exist"));
    }
}

// As in Oracle, a failed statement undoes itself alone and the transaction goes on, where the
// server would refuse every later statement.
void TestPostgresDialect::failedStatementUndoesItselfAlone()
{
    Database &db = *m_db;
    db.startTransaction();
    DatabaseRows::exec(db, "update kelta_ven.amostra set valor = 99 where id = 3");
    // The division by zero fails on the server, in the middle of the open transaction.
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             DatabaseRows::exec(db, "update kelta_ven.amostra set valor = 1 / 0 where id = 1"));
    // This read alone would fail if the transaction were still in its failed state. The 2.5 is the
    // value from init(), so the update left no trace.
    QCOMPARE(DatabaseRows::value(db, "select valor from kelta_ven.amostra where id = 1").toDouble(), 2.5);
    DatabaseRows::exec(db, "update kelta_ven.amostra set valor = 7 where id = 2");
    db.commit();
    // The 99 was written before the failure and the 7 after it. Both must survive the commit, or
    // more than the failed statement was undone.
    QCOMPARE(DatabaseRows::value(db, "select valor from kelta_ven.amostra where id = 3").toDouble(), 99.0);
    QCOMPARE(DatabaseRows::value(db, "select valor from kelta_ven.amostra where id = 2").toDouble(), 7.0);
}

// A statement's savepoint, left for the next statement to release, ends with its transaction:
// the first statement of the next one, failing, still undoes itself alone.
void TestPostgresDialect::savepointLeftByAStatementEndsWithItsTransaction()
{
    QFETCH(bool, committed);
    Database &db = *m_db;
    db.startTransaction();
    DatabaseRows::exec(db, "update kelta_ven.amostra set valor = 99 where id = 3");
    // Either end of the transaction also ends its savepoints on the server. A savepoint still
    // remembered on this side would name one that no longer exists.
    committed ? db.commit() : db.rollback();
    db.startTransaction();
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             DatabaseRows::exec(db, "update kelta_ven.amostra set valor = 1 / 0 where id = 1"));
    // Can succeed only if the failure before it was undone back to a savepoint of this second
    // transaction.
    DatabaseRows::exec(db, "update kelta_ven.amostra set valor = 5 where id = 1");
    db.commit();
    QCOMPARE(DatabaseRows::value(db, "select valor from kelta_ven.amostra where id = 1").toDouble(), 5.0);
    // Row 3 tells how the first transaction ended: 99 if committed, or the 10 from init() if
    // rolled back.
    QCOMPARE(DatabaseRows::value(db, "select valor from kelta_ven.amostra where id = 3").toDouble(),
             committed ? 99.0 : 10.0);
}

void TestPostgresDialect::savepointLeftByAStatementEndsWithItsTransaction_data()
{
    QTest::addColumn<bool>("committed");
    QTest::newRow("committed") << true;
    QTest::newRow("rolled back") << false;
}

// A loop over a query's rows may run other statements on the connection before it reads on.
void TestPostgresDialect::rowsStayWhileAnotherStatementRuns()
{
    Query rows(*m_db);
    rows.setSql("select id from kelta_ven.amostra order by id");
    rows.open();
    QStringList read;
    for (; !rows.eof(); rows.next()) {
        read.append(rows.field("ID").asString());
        // The size of the list equals the id just read, so each turn updates its own row. Setting
        // valor to itself changes no data, but it does run a statement between two reads.
        DatabaseRows::exec(*m_db, "update kelta_ven.amostra set valor = valor where id = :id", {{"id", read.size()}});
    }
    QCOMPARE(read, QStringList({"1", "2", "3"}));
}

void TestPostgresDialect::emptyTextIsStoredAsNull()
{
    DatabaseRows::exec(*m_db, "update kelta_ven.amostra set nome = :nome where id = 1", {{"nome", ""}});
    // Row 1 has just become null and row 3 has been so since init().
    QCOMPARE(DatabaseRows::rows(*m_db, "select id from kelta_ven.amostra where nome is null order by id"),
             QStringList({"1", "3"}));
}

void TestPostgresDialect::blockRunsEveryStatementInOrder()
{
    DatabaseRows::exec(
        *m_db,
        "BEGIN DELETE kelta_ven.amostra WHERE id = 3; UPDATE kelta_ven.amostra SET valor = :v WHERE id = 1; END;",
        {{"v", 9}});
    // Row 3 is gone and row 1 has its 9. Nothing follows the tab in row 2 because its valor is
    // null.
    QCOMPARE(DatabaseRows::rows(*m_db, "select id, valor from kelta_ven.amostra order by id"),
             QStringList({"1\t9", "2\t"}));
}

void TestPostgresDialect::failingBlockLeavesNothingBehind()
{
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError,
        DatabaseRows::exec(*m_db,
                           "BEGIN DELETE kelta_ven.amostra WHERE id = 3; UPDATE kelta_ven.nao_existe SET x = 1; END;"));
    // The DELETE had succeeded before the second statement failed on its missing table. Three rows
    // mean that it was undone too, although the test opened no transaction.
    QCOMPARE(DatabaseRows::value(*m_db, "select count(*) from kelta_ven.amostra").toInt(), 3);
}

void TestPostgresDialect::databaseWithoutOrafceIsRefused()
{
    // Sent raw on the first connection, since CREATE DATABASE may not run inside a transaction
    // block. The new database starts without the extension, which belongs to a single database and
    // not to the whole server.
    runOnServer(QSqlDatabase::database(QStringLiteral("pg")), "CREATE DATABASE sem_orafce");
    m_cluster->open(QStringLiteral("bare"), QStringLiteral("sem_orafce"));
    {
        // The inner block ends the Database before its connection is closed and removed below.
        Database bare(QStringLiteral("bare"));
        try {
            bare.adopt(QStringLiteral("bare"));
            QFAIL("a database without orafce must be refused");
        } catch (const DatabaseError &error) {
            QVERIFY2(error.text().contains("orafce"), qPrintable(error.text()));
        }
    }
    QSqlDatabase::database(QStringLiteral("bare"), false).close();
    QSqlDatabase::removeDatabase(QStringLiteral("bare"));
}

// A main() with a QCoreApplication and no GUI, so the tests need no display. The .moc file is
// included below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestPostgresDialect)
#include "tst_postgresdialect.moc"
