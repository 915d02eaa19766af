// The embedded dialect: Oracle statements as the module writes them must run on the
// embedded engine with Oracle's meaning.

#include "platform/db/DatabaseError.h"
#include "platform/db/DayNumber.h"
#include "platform/db/OracleDate.h"
#include "platform/db/OracleError.h"
#include "platform/db/OracleNumber.h"
#include "platform/db/Query.h"
#include "platform/db/SqliteDialect.h"

#include "TestDatabase.h"

#include <QtTest>

// Checks the embedded dialect from two sides: the text that translate() makes of an Oracle
// statement, and the results that Oracle statements give when the embedded engine runs them. Qt
// Test calls init() and cleanup() around each test function and each data row, so every case
// starts on a new database with the three rows of amostra. A function ending in _data fills the
// table that the function of the same name reads with QFETCH. The number and date tests call
// static conversions directly and need nothing from the database.
class TestSqlDialect : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void translation_data();
    void translation();
    void sessionTableMadeLaterIsSeen();
    void adoptedConnectionKeepsTheHostsFunctions();
    void rows_data();
    void rows();
    void numberFormat_data();
    void numberFormat();
    void dateFormatRoundTrip();
    void dayNumberIsLocalDateTime_data();
    void dayNumberIsLocalDateTime();
    void manyDayNumbersReadBackInAnyOrder();
    void sequenceAdvancesOnEachCall();
    void unknownSequenceFails();
    void blockRunsEveryStatementInOrder();
    void failingBlockLeavesNothingBehind();
    void dateColumnsAcceptTextInSessionFormat();

private:
    // Made in init() and destroyed in cleanup(), so rows that one case deletes or changes do not
    // reach the next one.
    std::unique_ptr<TestDatabase> m_database;
};

// The three rows are chosen for contrast, and many expected results below depend on them: names 1
// and 2 differ only in case, row 2 has no valor, and row 3 has neither name nor date.
void TestSqlDialect::init()
{
    m_database = std::make_unique<TestDatabase>();
    TestDatabase &db = *m_database;
    db.exec("create table main.amostra (id NUMBER, nome VARCHAR2(30), data DATE, valor NUMBER)");
    // Row 1 carries a time of day and row 2 a bare date, which lets the date cases tell a kept
    // time from a dropped one. An invalid QVariant is bound as null.
    const QVariantMap rows[] = {
        {{"id", 1}, {"nome", "Caixa"}, {"data", QDateTime(QDate(2026, 12, 1), QTime(10, 30))}, {"valor", 2.5}},
        {{"id", 2}, {"nome", "caixa"}, {"data", QDate(2026, 12, 2)}, {"valor", QVariant()}},
        {{"id", 3}, {"nome", QVariant()}, {"data", QVariant()}, {"valor", 10}},
    };
    for (const QVariantMap &row : rows)
        db.exec("insert into main.amostra (id, nome, data, valor) values (:id, :nome, :data, :valor)", row);
}

void TestSqlDialect::cleanup() { m_database.reset(); }

// The expected value is a list because one Oracle text can become several engine statements, as a
// block does. Each entry is compared to the letter, blanks included.
void TestSqlDialect::translation_data()
{
    QTest::addColumn<QString>("oracle");
    QTest::addColumn<QStringList>("engine");

    // Oracle lets DELETE go without FROM, SQLite does not.
    QTest::newRow("delete gains its from") << "DELETE KELTA.MENSAGEM_ERRO WHERE TRECHO = :Trecho"
                                           << QStringList{"DELETE FROM KELTA.MENSAGEM_ERRO WHERE TRECHO = ?"};
    // The FROM stands behind a comment and a line break. The translator has to look past both, or
    // it would add a second FROM.
    QTest::newRow("delete with from and marker kept")
        << "DELETE /*PRG#7634*/\nFROM kelta_ven.requisicao_produto\nWHERE id_requisicao_produto = :OLD_id"
        << QStringList{"DELETE /*PRG#7634*/\nFROM kelta_ven.requisicao_produto\nWHERE id_requisicao_produto = ?"};
    // SQLite has no FOR UPDATE clause. It goes together with the blank before it, so the expected
    // text ends at the marker.
    QTest::newRow("the write transaction holds the rows already")
        << "SELECT 1 FROM kelta_ven.requisicao_produto WHERE id_requisicao_produto = :id FOR UPDATE"
        << QStringList{"SELECT 1 FROM kelta_ven.requisicao_produto WHERE id_requisicao_produto = ?"};
    // for_update is a single identifier and must not be taken for the two words of the clause.
    QTest::newRow("a column named like the clause stays")
        << "SELECT x FROM t ORDER BY for_update" << QStringList{"SELECT x FROM t ORDER BY for_update"};
    // The bare word becomes a function call, while the double-quoted one is an identifier and
    // keeps the result column's name.
    QTest::newRow("user pseudo-column, quoted alias kept")
        << "select user \"USER\" from dual" << QStringList{"select ora_user() \"USER\" from dual"};
    QTest::newRow("sysdate") << "SELECT SYSDATE \"Data\" FROM DUAL"
                             << QStringList{"SELECT ora_sysdate() \"Data\" FROM DUAL"};
    // The sequence name travels as a text argument, in the case in which it was written.
    QTest::newRow("sequence") << "SELECT kelta_ven.sq_requisicao_produto.NEXTVAL SEQUENCIAL FROM DUAL"
                              << QStringList{
                                     "SELECT ora_nextval('kelta_ven.sq_requisicao_produto') SEQUENCIAL FROM DUAL"};
    // SQLite functions have no schema or package, so the dotted path is joined with double
    // underscores in lower case. The empty parentheses are added because SQLite needs them for a
    // call.
    QTest::newRow("routine without arguments")
        << "select KELTA.PKG_KELTA.Get_Empresa EMPRESA from dual"
        << QStringList{"select kelta__pkg_kelta__get_empresa() EMPRESA from dual"};
    // Only the name before the parenthesis turns into a function. The dotted name among its
    // arguments is a column and stays as it is.
    QTest::newRow("routine with arguments, qualified column")
        << "where KELTA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1"
        << QStringList{"where kelta__permissao_empresa(EMPRESA.CODIGO_EMPRESA)=1"};
    // The shape is the same as in the previous row, a dotted name and a parenthesis, but after
    // INSERT INTO it names a table with its column list.
    QTest::newRow("table followed by a parenthesis is no routine")
        << "INSERT INTO kelta_ven.requisicao_produto(id_requisicao_produto) VALUES (:id)"
        << QStringList{"INSERT INTO kelta_ven.requisicao_produto(id_requisicao_produto) VALUES (?)"};
    // SQLite has no procedural blocks: BEGIN and END are dropped, and selecting the function is
    // what runs it.
    QTest::newRow("block call becomes a select") << "BEGIN KELTA.PKG_KELTA.SET_EMPRESA(:empresa); END;"
                                                 << QStringList{"SELECT kelta__pkg_kelta__set_empresa(?)"};
    // One block gives two statements in their original order. The DELETE gains its FROM, and its
    // table moves to temp, the schema SQLite keeps for each connection.
    QTest::newRow("block with call and delete")
        << "BEGIN  KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
           "KELTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;"
        << QStringList{"SELECT kelta_fis__pkg_inconsistencia_contabil__zera_inconsistencia()",
                       "DELETE FROM temp.INCONSISTENCIA_CONTABILIZACAO"};
    // Role and password both become markers, so neither shows in the engine's text.
    QTest::newRow("set role") << "SET ROLE KELTA_USER IDENTIFIED BY SEGREDO"
                              << QStringList{"SELECT set_role(?, ?) AS set_role"};
    // Each of these words would be rewritten in plain code. Inside a literal or a comment they
    // stay, and the two names with a colon do not become markers.
    QTest::newRow("strings and comments untouched")
        << "select 'SYSDATE user :x' /* USER :y */ from dual -- DELETE"
        << QStringList{"select 'SYSDATE user :x' /* USER :y */ from dual -- DELETE"};
    // Names match in any case, yet markers are positional: two parameters give three markers here,
    // and the value of the first has to be bound twice.
    QTest::newRow("one marker per parameter occurrence")
        << "where a = :Cod or b = :COD or c = :outro" << QStringList{"where a = ? or b = ? or c = ?"};
    QTest::newRow("minus") << "select 1 from dual minus select 2 from dual"
                           << QStringList{"select 1 from dual EXCEPT select 2 from dual"};
    // Dividing two integers in SQLite drops the fraction, so 7 / 2 would give 3 where Oracle gives
    // 3.5. The divisor is wrapped as a whole, with its unary minus and its parenthesis.
    QTest::newRow("division by a decimal divisor")
        << "select qtd / 2, a.b/ -(c + d) from t"
        << QStringList{"select qtd / ora_divisor(2), a.b/ ora_divisor(-(c + d)) from t"};
    // In SQLite a null operand makes the whole || result null, while Oracle reads it as empty
    // text. A chain of four operands becomes one call, not nested ones.
    QTest::newRow("concatenation chain") << "select '(' || to_char(c, '09') || ') ' || nome from t"
                                         << QStringList{"select ora_concat('(', to_char(c, '09'), ') ', nome) from t"};
    // SQLite binds || tighter than + and *, and would read a + (b || c) * d. Passing each side as
    // an argument keeps Oracle's grouping, (a + b) || (c * d).
    QTest::newRow("concatenation operands are products and sums before it")
        << "where x = a + b || c * d" << QStringList{"where x = ora_concat(a + b, c * d)"};
    // The chain inside the nvl arguments is rewritten on its own, and the finished nvl call is
    // then the first operand of the outer chain.
    QTest::newRow("nested concatenation")
        << "select nvl(a || b, c) || d from t" << QStringList{"select ora_concat(nvl(ora_concat(a, b), c), d) from t"};
    // SQLite has no LEADING ... FROM syntax inside trim, so the side becomes a letter argument, L
    // here.
    QTest::newRow("trim with a character")
        << "select trim(leading '0' from codigo) from t" << QStringList{"select ora_trim('L', '0', codigo) from t"};
    // With neither side nor character given, Oracle trims blanks at both ends, hence 'B' and ' '.
    QTest::newRow("trim from without a character")
        << "select trim(from nome) from t" << QStringList{"select ora_trim('B', ' ', nome) from t"};
    QTest::newRow("plain trim stays") << "select trim(nome) from t" << QStringList{"select trim(nome) from t"};
    // The schema prefix gives way to temp, where the session table lives. The text literal stays
    // untouched.
    QTest::newRow("session table of an attached schema")
        << "delete kelta.kelta_session where name like '*BDE*%'"
        << QStringList{"delete FROM temp.kelta_session where name like '*BDE*%'"};
    // The table is recognised in any case and keeps its spelling. The other table of the join
    // keeps its schema.
    QTest::newRow("session table in a join, written in capitals")
        << "select s.name from KELTA.KELTA_SESSION s, kelta.config_kelta c"
        << QStringList{"select s.name from temp.KELTA_SESSION s, kelta.config_kelta c"};
    // The table name alone is not enough for the move to temp: the prefix must be an attached
    // schema.
    QTest::newRow("same table name in a schema not attached")
        << "select name from outro.kelta_session" << QStringList{"select name from outro.kelta_session"};
    // Oracle pads the shorter of two literals, so 'a  ' equals 'a', while SQLite compares exactly.
    // The blanks are cut only when both sides are literals: 'b ' is compared with a column and
    // keeps its blank.
    QTest::newRow("text literals compare blank-padded")
        << "where 'a  ' = 'a' and nome = 'b '" << QStringList{"where 'a' = 'a' and nome = 'b '"};
}

void TestSqlDialect::translation()
{
    // Only the texts are compared. That the right values reach the markers is covered by rows(),
    // which executes its statements.
    QFETCH(QString, oracle);
    QFETCH(QStringList, engine);
    QStringList translated;
    for (const EngineStatement &statement : m_database->db().dialect().translate(oracle))
        translated.append(statement.text);
    QCOMPARE(translated, engine);
}

void TestSqlDialect::sessionTableMadeLaterIsSeen()
{
    // The table is created after the connection is open and then addressed through the kelta
    // prefix. A list of session tables read only once, at opening, would not contain it.
    m_database->exec("create temp table amostra_sessao (id NUMBER)");
    m_database->exec("insert into kelta.amostra_sessao (id) values (7)");
    QCOMPARE(m_database->rows("select id from kelta.amostra_sessao"), QStringList{"7"});
}

// The module adopts the host's connection: the functions the host registered, with the
// host's session user, stay; the module registers none of its own over them.
void TestSqlDialect::adoptedConnectionKeepsTheHostsFunctions()
{
    // Has to be read before the connection's user name changes, since it is the answer expected
    // afterwards.
    const QString hostUser = m_database->value("select user from dual").toString();
    // The second argument, false, returns the handle without opening the connection. Handles of
    // one name share the connection, so the new user name is what adopt() finds there.
    QSqlDatabase connection = QSqlDatabase::database(m_database->connectionName(), false);
    connection.setUserName(QStringLiteral("OUTRO"));
    Database module;
    module.adopt(m_database->connectionName());
    Query query(module);
    query.setSql(QStringLiteral("select user from dual"));
    query.open();
    QCOMPARE(query.fields().first().asString(), hostUser);
    // Without this check the comparison above would prove nothing if the host's user happened to
    // be OUTRO.
    QVERIFY(hostUser != QLatin1String("OUTRO"));
}

// Each expected entry is one result row, with its columns joined by tabs and a null column shown
// as empty text. Parameters are bound by name.
void TestSqlDialect::rows_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QVariantMap>("params");
    QTest::addColumn<QStringList>("expected");

    const QString today = QDate::currentDate().toString("dd/MM/yyyy");
    // The null of row 2 becomes -1, and the whole number 10 reads back without a decimal part.
    QTest::newRow("nvl") << "select nvl(valor, -1) v from amostra order by id" << QVariantMap{}
                         << QStringList{"2.5", "-1", "10"};
    QTest::newRow("empty string is null in nvl")
        << "select nvl('', 'x') v from dual" << QVariantMap{} << QStringList{"x"};
    QTest::newRow("empty string is null in comparisons")
        << "select count(*) n from dual where '' is null" << QVariantMap{} << QStringList{"1"};
    // Oracle takes empty text as null, and a comparison with null is never true, so even row 3,
    // whose name is null, is not counted.
    QTest::newRow("empty bound text is null")
        << "select count(*) n from amostra where nome = :nome" << QVariantMap{{"nome", ""}} << QStringList{"0"};
    QTest::newRow("decode picks a pair") << "select decode(:x, 1, 'um', 2, 'dois', 'outro') v from dual"
                                         << QVariantMap{{"x", 2}} << QStringList{"dois"};
    QTest::newRow("decode default") << "select decode(:x, 1, 'um', 2, 'dois', 'outro') v from dual"
                                    << QVariantMap{{"x", 7}} << QStringList{"outro"};
    // The outer nvl makes the null visible as a word that can be compared.
    QTest::newRow("decode without default gives null")
        << "select nvl(decode(:x, 1, 'um'), 'nulo') v from dual" << QVariantMap{{"x", 7}} << QStringList{"nulo"};
    // Unlike the = operator, decode takes two nulls as equal.
    QTest::newRow("decode matches null with null") << "select decode(:x, null, 'nulo', 'valor') v from dual"
                                                   << QVariantMap{{"x", QVariant()}} << QStringList{"nulo"};
    // The empty :c matches the '' key, so the condition becomes nome = nome. That holds for rows 1
    // and 2 but not for the null name of row 3, hence 2.
    QTest::newRow("decode with '' keeps the column when empty")
        << "select count(*) n from amostra where nome = decode(:c, '', nome, :c)" << QVariantMap{{"c", ""}}
        << QStringList{"2"};
    // Caixa does not match the '' key, so the default :c applies and only row 1 has exactly that
    // spelling.
    QTest::newRow("decode with '' filters when given") << "select id from amostra where nome = decode(:c, '', nome, :c)"
                                                       << QVariantMap{{"c", "Caixa"}} << QStringList{"1"};
    // The value is bound as a floating-point 0.0 and still has to match the integer key 0. The
    // condition is then id = id, true for all three rows.
    QTest::newRow("decode 0 means every warehouse")
        << "select count(*) n from amostra where id = DECODE(:almoxarifado, 0, id, :almoxarifado)"
        << QVariantMap{{"almoxarifado", 0.0}} << QStringList{"3"};
    // SQLite's LIKE ignores the case of ASCII letters by default and would return row 2 as well.
    QTest::newRow("like is case-sensitive")
        << "select id from amostra where nome like 'C%'" << QVariantMap{} << QStringList{"1"};
    // The time is shown only where there is one: row 2 lies at midnight and reads as a bare date.
    QTest::newRow("date column reads as a date") << "select data from amostra where id in (1, 2) order by id"
                                                 << QVariantMap{} << QStringList{"01/12/2026 10:30:00", "02/12/2026"};
    // Row 1 is at 10:30. Without its time it equals the bound date, which counts as midnight.
    QTest::newRow("trunc of a date drops the time") << "select id from amostra where trunc(data) = :dia"
                                                    << QVariantMap{{"dia", QDate(2026, 12, 1)}} << QStringList{"1"};
    // A number added to a date counts days, and the time of day survives.
    QTest::newRow("date plus days") << "select to_char(data + 1, 'DD/MM/YYYY HH24:MI') d from amostra where id = 1"
                                    << QVariantMap{} << QStringList{"02/12/2026 10:30"};
    // Row 1 equals :a to the minute and row 2 equals :b at midnight. Both are found only if stored
    // and bound dates are converted in the same way.
    QTest::newRow("date between bound dates, both ends included")
        << "select id from amostra where data between :a and :b order by id"
        << QVariantMap{{"a", QDateTime(QDate(2026, 12, 1), QTime(10, 30))}, {"b", QDate(2026, 12, 2)}}
        << QStringList{"1", "2"};
    QTest::newRow("trunc by month") << "select to_char(trunc(data, 'MM'), 'DD/MM/YYYY') d from amostra where id = 2"
                                    << QVariantMap{} << QStringList{"01/12/2026"};
    QTest::newRow("sysdate is the current date")
        << "select to_char(trunc(sysdate), 'DD/MM/YYYY') d from dual" << QVariantMap{} << QStringList{today};
    QTest::newRow("future-days limit") << "select to_char(trunc((sysdate) + 5), 'DD/MM/YYYY') d from dual"
                                       << QVariantMap{}
                                       << QStringList{QDate::currentDate().addDays(5).toString("dd/MM/yyyy")};
    QTest::newRow("user is the session's user")
        << "select user \"USER\" from dual" << QVariantMap{} << QStringList{"OPERADOR"};
    // The model '09' keeps a place for the sign, which is why a blank stands between the
    // parenthesis and 07.
    QTest::newRow("company caption") << "select '('||to_char(7,'09')||') '||'KELTA' razao_social from dual"
                                     << QVariantMap{} << QStringList{"( 07) KELTA"};
    QTest::newRow("rpad") << "select rpad(' ',2) || '|' v from dual" << QVariantMap{} << QStringList{"  |"};
    // Three places are missing after ab, so xy is repeated and cut to xyx. Text longer than the
    // length is cut as well.
    QTest::newRow("rpad with filler cuts")
        << "select rpad('ab', 5, 'xy') v, rpad('abcdef', 3) w from dual" << QVariantMap{} << QStringList{"abxyx\tabc"};
    QTest::newRow("minus") << "select id from amostra minus select id from amostra where id = 2 order by 1"
                           << QVariantMap{} << QStringList{"1", "3"};
    // One value, given as Id, serves both :ID and :id. The condition reads id = 1 or id = 2.
    QTest::newRow("parameter used twice, any case")
        << "select id from amostra where id = :ID or id = :id + 1 order by id" << QVariantMap{{"Id", 1}}
        << QStringList{"1", "2"};
    // SQLite's own upper and lower change only ASCII letters and would leave ç and ã as they are.
    QTest::newRow("upper and lower know accents")
        << "select upper('ação') u, lower('ÇÃO') l from dual" << QVariantMap{} << QStringList{"AÇÃO\tção"};
    // Trimming leaves empty text, which counts as null, so nvl replaces it.
    QTest::newRow("trim of blanks is null")
        << "select nvl(trim('   '), 'nulo') v from dual" << QVariantMap{} << QStringList{"nulo"};
    // A negative start counts from the end: -3 begins at the third letter from the last.
    QTest::newRow("substr") << "select substr('requisicao', 1, 4) a, substr('requisicao', -3) b from dual"
                            << QVariantMap{} << QStringList{"requ\tcao"};
    QTest::newRow("least and greatest") << "select least(3, 1, 2) a, greatest(3, 1, 2) b from dual" << QVariantMap{}
                                        << QStringList{"1\t3"};
    QTest::newRow("to_number") << "select to_number('12.5') * 2 v from dual" << QVariantMap{} << QStringList{"25"};
}

void TestSqlDialect::rows()
{
    QFETCH(QString, sql);
    QFETCH(QVariantMap, params);
    QFETCH(QStringList, expected);
    QCOMPARE(m_database->rows(sql, params), expected);
}

// A result is one place wider than the digits of its model, for the sign: '09' gives three
// characters. FM removes the padding.
void TestSqlDialect::numberFormat_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("expected");

    QTest::newRow("leading zero with sign blank") << 1.0 << "09"
                                                  << " 01";
    QTest::newRow("two digits fill") << 12.0 << "09"
                                     << " 12";
    QTest::newRow("negative") << -3.0 << "09"
                              << "-03";
    QTest::newRow("blank padding") << 5.0 << "999"
                                   << "   5";
    // 123 does not fit two digits, so the full width of three places is filled with # instead of
    // showing a cut number.
    QTest::newRow("overflow") << 123.0 << "99"
                              << "###";
    QTest::newRow("fill mode") << 42.0 << "FM9999"
                               << "42";
    // G and D stand for the session's separators, here a point for thousands and a comma for
    // decimals. A point written in the model, as in the next row, stays a point.
    QTest::newRow("brazilian separators") << 1234.5 << "9G999D99"
                                          << " 1.234,50";
    // 3.14159 is rounded to two decimals. Six places and the sign make seven characters, three of
    // them blanks.
    QTest::newRow("point decimal") << 3.14159 << "990.00"
                                   << "   3.14";
    QTest::newRow("zero") << 0.0 << "990"
                          << "   0";
}

void TestSqlDialect::numberFormat()
{
    QFETCH(double, value);
    QFETCH(QString, model);
    QFETCH(QString, expected);
    // The model is applied to the number's decimal text, not to the double itself, so this covers
    // both steps.
    QCOMPARE(OracleNumber::format(OracleNumber::decimalText(value), model), expected);
}

void TestSqlDialect::dateFormatRoundTrip()
{
    const double day = OracleDate::parse("15/12/2026 13:45:10", "DD/MM/YYYY HH24:MI:SS");
    QCOMPARE(OracleDate::format(day, "DD/MM/YYYY HH24:MI:SS"), QString("15/12/2026 13:45:10"));
    // Parts of the format missing from the text count as zero, so a date alone gives midnight and
    // therefore a whole day number.
    QCOMPARE(OracleDate::parse("15/12/2026", "DD/MM/YYYY HH24:MI:SS"), 46371.0);
    // A day that the month lacks is an error. It does not roll over into March.
    QVERIFY_THROWS_EXCEPTION(OracleError, OracleDate::parse("31/02/2026", "DD/MM/YYYY"));
}

// A day number counts days from 30/12/1899, with the time of day as its fraction: 46371.5 is noon
// on 15/12/2026.
void TestSqlDialect::dayNumberIsLocalDateTime_data()
{
    QTest::addColumn<double>("dayNumber");
    QTest::addColumn<QDateTime>("expected");
    QTest::newRow("the epoch") << 0.0 << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("midnight") << 46371.0 << QDateTime(QDate(2026, 12, 15), QTime(0, 0));
    QTest::newRow("noon") << 46371.5 << QDateTime(QDate(2026, 12, 15), QTime(12, 0));
    QTest::newRow("a millisecond before midnight")
        << 46371.0 + 86399999.0 / 86400000.0 << QDateTime(QDate(2026, 12, 15), QTime(23, 59, 59, 999));
    // 86399999.9 milliseconds round to 86400000, a full day. The date has to move on as well,
    // instead of staying on the 15th with a time past its end.
    QTest::newRow("rounds up into the next day")
        << 46371.0 + 86399999.9 / 86400000.0 << QDateTime(QDate(2026, 12, 16), QTime(0, 0));
    // Negative numbers stay on the same time line: a day and a quarter before midnight of the 30th
    // is 18:00 on the 28th.
    QTest::newRow("before the epoch") << -1.25 << QDateTime(QDate(1899, 12, 28), QTime(18, 0));
}

void TestSqlDialect::dayNumberIsLocalDateTime()
{
    QFETCH(double, dayNumber);
    QFETCH(QDateTime, expected);
    // Twice: the second answer comes from what the first conversion kept.
    for (int time = 0; time < 2; ++time) {
        const QDateTime value = DayNumber::toDateTime(dayNumber);
        QCOMPARE(value, expected);
        // QDateTime comparison looks at the moment, so a UTC value for the same moment would pass
        // the line above.
        QCOMPARE(value.timeSpec(), Qt::LocalTime);
    }
}

// More distinct values than conversions are kept: each must come back as itself, whichever
// value was converted last.
void TestSqlDialect::manyDayNumbersReadBackInAnyOrder()
{
    QList<double> dayNumbers;
    // The quarters are exact in binary, so the round trip can be compared without tolerance: day 5
    // gives 46005.25, which is 06:00.
    for (int day = 0; day < 500; ++day)
        dayNumbers.append(46000 + day + (day % 4) / 4.0);
    // The second pass runs backwards, so the values are asked for again after many others have
    // been converted.
    for (const QList<double> &order : {dayNumbers, QList<double>(dayNumbers.crbegin(), dayNumbers.crend())})
        for (const double dayNumber : order)
            QCOMPARE(DayNumber::fromDateTime(DayNumber::toDateTime(dayNumber)), dayNumber);
}

void TestSqlDialect::sequenceAdvancesOnEachCall()
{
    const QString next = "SELECT kelta_ven.sq_requisicao_produto.NEXTVAL SEQUENCIAL FROM DUAL";
    // The sequence's start is not assumed. Only the steps after the first value are checked.
    const double first = m_database->value(next).toDouble();
    QCOMPARE(m_database->value(next).toDouble(), first + 1);
    // Other letter case, a leading blank and no alias still reach the same sequence.
    QCOMPARE(m_database->value(" select KELTA_VEN.SQ_REQUISICAO_PRODUTO.nextval from dual").toDouble(), first + 2);
}

void TestSqlDialect::unknownSequenceFails()
{
    try {
        m_database->value("SELECT kelta_ven.nao_existe.NEXTVAL SEQUENCIAL FROM DUAL");
        QFAIL("an unknown sequence must fail");
    } catch (const DatabaseError &error) {
        // ORA-02289 is Oracle's code for a missing sequence. The exception is caught by hand
        // because its text has to be examined.
        QVERIFY2(error.text().contains("ORA-02289"), qPrintable(error.text()));
    }
}

void TestSqlDialect::blockRunsEveryStatementInOrder()
{
    // The only parameter belongs to the second statement, so binding has to follow the split of
    // the block.
    m_database->exec("BEGIN DELETE main.amostra WHERE id = 3; UPDATE main.amostra SET valor = :v WHERE id = 1; END;",
                     {{"v", 9}});
    // Row 3 is gone, row 1 has the new value, and the empty field after the tab is the null valor
    // of row 2.
    QCOMPARE(m_database->rows("select id, valor from amostra order by id"), QStringList({"1\t9", "2\t"}));
}

void TestSqlDialect::failingBlockLeavesNothingBehind()
{
    // The DELETE can run by itself. It is the unknown table in the second statement that fails.
    QVERIFY_THROWS_EXCEPTION(
        DatabaseError,
        m_database->exec("BEGIN DELETE main.amostra WHERE id = 3; UPDATE main.nao_existe SET x = 1; END;"));
    // Three rows again means that the DELETE before the failure was undone with it.
    QCOMPARE(m_database->value("select count(*) from amostra").toInt(), 3);
}

void TestSqlDialect::dateColumnsAcceptTextInSessionFormat()
{
    // The text goes to a DATE column whose name differs from the parameter's, so the two are
    // paired only by their position in the lists.
    m_database->exec("INSERT INTO KELTA.CLAUSULA_IN ( CHAVE , \nDATA )\nVALUES ( :CHAVE , :DADOS )",
                     {{"CHAVE", 3}, {"DADOS", "24/12/2026"}});
    // Text stored as it came would not equal a bound date. Finding the row by QDate shows that it
    // was converted on the way in.
    QCOMPARE(m_database->rows("select data from kelta.clausula_in where chave = 3 and data = :d",
                              {{"d", QDate(2026, 12, 24)}}),
             QStringList{"24/12/2026"});
}

QTEST_GUILESS_MAIN(TestSqlDialect)
#include "tst_sqldialect.moc"
