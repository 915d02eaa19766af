// The host schema on a PostgreSQL server (a private cluster started for the run), built as
// `init-db` builds it: the demo rows, the host's routines answering as on the embedded
// engine, its rules and the session's private state; and the host running the module on it.

#include "host/HostSession.h"
#include "host/ModuleHost.h"
#include "hostdb/HostServerDatabase.h"
#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include "ModalWatcher.h"
#include "PostgresCluster.h"
#include "TestDatabase.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QSqlError>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Oracle SQL run through the module's dialect on a connection, as the module runs it.
class Session
{
public:
    // The connection must already be registered with Qt under this name. Both engines are then
    // driven through the same Query code, so a difference between two answers comes from the
    // engine and not from the way it was asked.
    explicit Session(const QString &connectionName) { m_db.adopt(connectionName); }

    // Gives the first column of the first row as text, so a count of one compares equal to "1" and
    // not to the number. An empty result and a null both come back as an invalid QVariant, and a
    // caller that must tell them apart has to do so in its SQL, as boxMarking() does with nvl.
    QVariant value(const QString &sql, const QVariantMap &params = {})
    {
        Query query(m_db);
        query.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            query.setParam(it.key(), it.value());
        query.open();
        // The end of the result is tested first, because without a row there is no field to read.
        return query.eof() || query.fields().first().isNull() ? QVariant()
                                                              : QVariant(query.fields().first().asString());
    }
    void exec(const QString &sql, const QVariantMap &params = {})
    {
        Query query(m_db);
        query.setSql(sql);
        for (auto it = params.begin(); it != params.end(); ++it)
            query.setParam(it.key(), it.value());
        query.exec();
    }
    Database &db() { return m_db; }

private:
    Database m_db{QStringLiteral("test")};
};

} // namespace

// Qt Test runs the slots in the order they are declared, and they share one cluster and two
// long-lived sessions, one on each engine. What a test leaves behind is seen by the next ones:
// companySurvivesRollback() leaves company 2 set on both sessions, so it stands after the routine
// rows that ask for the company before one is set. Most checks put the same statement to both
// sessions and compare the answers.
class TestHostServer : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void demoRowsAreThere();
    void sequencesDrawOn();
    void routinesAnswerAsEmbedded_data();
    void routinesAnswerAsEmbedded();
    void companySurvivesRollback();
    void rolePassword_data();
    void rolePassword();
    void unaccountedItemIsRefusedAndRecorded();
    void boxMarking();
    void sessionTableIsPrivate();
    void secondInitIsRefused();
    void commands_data();
    void commands();
    void moduleRunsOnTheServer();

private:
    // Gives a second session on the same database, for the tests that show what one session hides
    // from another.
    QSqlDatabase connectAnother(const QString &name);

    // Owns the server that the connections "server" and "admin" talk to, so it is released only
    // after both are closed.
    std::unique_ptr<PostgresCluster> m_cluster;
    // Owns the embedded database that m_local runs on, and is the yardstick for the server's
    // answers.
    std::unique_ptr<TestDatabase> m_embedded;
    std::unique_ptr<Session> m_server;
    std::unique_ptr<Session> m_local;
};

// The caller closes or removes the connection under this name once its Session has gone out of
// scope. The returned handle may be dropped, since Qt keeps the connection registered by name.
QSqlDatabase TestHostServer::connectAnother(const QString &name)
{
    QSqlDatabase db = m_cluster->open(name, QStringLiteral("host"));
    HostServerDatabase::prepareSession(db);
    return db;
}

// The steps depend on each other: the cluster, then the database in it, then the schema, then the
// session prepared on that schema. The embedded database is filled with demo rows too, as the
// comparisons need the same data on both sides.
void TestHostServer::initTestCase()
{
    try {
        m_cluster = std::make_unique<PostgresCluster>();
        // PostgreSQL creates a database from a connection to another one, hence the separate
        // "admin" connection. It stays open because commands() creates its own database through
        // it.
        QSqlQuery(m_cluster->open(QStringLiteral("admin"))).exec(QStringLiteral("CREATE DATABASE host"));
        HostServerDatabase::create(m_cluster->open(QStringLiteral("server"), QStringLiteral("host")),
                                   {true, TestDatabase::rolePassword()});
        // Preparation belongs to the session and not to the schema, so connectAnother() repeats it
        // for each further connection.
        HostServerDatabase::prepareSession(QSqlDatabase::database(QStringLiteral("server")));
        m_server = std::make_unique<Session>(QStringLiteral("server"));
        m_embedded = std::make_unique<TestDatabase>(TestDatabase::DemoData);
        m_local = std::make_unique<Session>(m_embedded->connectionName());
    } catch (const std::exception &error) {
        // An exception that left a slot would end the whole run, so it is turned into a failure
        // with its text. Qt Test then skips the test functions but still calls cleanupTestCase(),
        // which has to cope with members that were never set.
        QFAIL(error.what());
    }
}

// The sessions go first because they use the connections, then the connections, and the cluster
// last, so that no connection is left open on a stopped server.
void TestHostServer::cleanupTestCase()
{
    m_server.reset();
    m_local.reset();
    for (const QString &name : {QStringLiteral("server"), QStringLiteral("admin")}) {
        // The false keeps Qt from reopening a connection that is closed. The handle is a temporary
        // that ends with this statement, so removeDatabase() finds none in use.
        QSqlDatabase::database(name, false).close();
        QSqlDatabase::removeDatabase(name);
    }
    m_cluster.reset();
    m_embedded.reset();
}

void TestHostServer::demoRowsAreThere()
{
    // The count joined to the sum of the keys shows rows that are missing or numbered differently.
    // The second query counts the movements of the last seven days, which holds only if the demo
    // dates are laid relative to today on both engines.
    for (const QString &rows : {QStringLiteral("select count(*) || '/' || sum(id_requisicao_produto) "
                                               "from kelta_ven.requisicao_produto"),
                                QStringLiteral("select count(*) from kelta_ven.requisicao_produto "
                                               "where data_movimento >= trunc(sysdate) - 7")}) {
        // Two empty answers would compare equal, so the embedded engine has to give a real one
        // first.
        QVERIFY(!m_local->value(rows).toString().isEmpty());
        QCOMPARE(m_server->value(rows), m_local->value(rows));
    }
    const QString view = QStringLiteral("select count(*) from kelta_mat.v_almoxarifado");
    QCOMPARE(m_server->value(view), m_local->value(view));
    const QString config = QStringLiteral("select nome_instalacao from kelta.config_kelta");
    QCOMPARE(m_server->value(config), QVariant(QStringLiteral("KELTA ERP")));
}

void TestHostServer::sequencesDrawOn()
{
    // Reading nextval draws a number from each engine. The two agree only if both sequences stand
    // at the same place after the demo rows, and they stay in step afterwards because each gave up
    // one number.
    const QString next = QStringLiteral("select kelta_ven.sq_requisicao_produto.nextval from dual");
    QCOMPARE(m_server->value(next), m_local->value(next));
}

void TestHostServer::routinesAnswerAsEmbedded_data()
{
    QTest::addColumn<QString>("call");
    QTest::addColumn<QVariant>("expected"); // invalid: the same as the embedded engine, whatever it is

    QTest::newRow("permission") << "select KELTA.PERMISSAO_EMPRESA(1) from dual" << QVariant("1");
    QTest::newRow("no permission") << "select KELTA.PERMISSAO_EMPRESA(3) from dual" << QVariant("0");
    // An invalid expected value leaves the answer open, so this row asks only that both engines
    // agree, and a null on both sides passes.
    QTest::newRow("no insert right") << "select KELTA.PKG_KELTA.GET_NO_INSERT from dual" << QVariant();
    // A database error with a registered message is replaced by that message. The next two rows
    // show the other paths: an ORA-20001 error loses its code and keeps its text, and a text
    // without a code comes back unchanged.
    QTest::newRow("registered message")
        << "select KELTA.PKG_ERRO.MENSAGEM_ERRO('ORA-12899: value too large') from dual"
        << QVariant("O texto informado é maior do que o campo admite! Por favor, abrevie-o.");
    QTest::newRow("application error") << "select KELTA.PKG_ERRO.MENSAGEM_ERRO('ORA-20001: Sem saldo') from dual"
                                       << QVariant("Sem saldo");
    QTest::newRow("raw error") << "select KELTA.PKG_ERRO.MENSAGEM_ERRO('disco cheio?') from dual"
                               << QVariant("disco cheio?");
    QTest::newRow("account with children")
        << "select KELTA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(3) from dual" << QVariant("1");
    QTest::newRow("leaf account") << "select KELTA_FIS.PKG_CONTA_CONTABIL.POSSUI_FILHOS(4) from dual" << QVariant("0");
    // The amount is not written here: the embedded engine's answer is the measure.
    QTest::newRow("average cost today") << "select KELTA_MAT.CUSTO_MEDIO(2001, SYSDATE, 1) from dual" << QVariant();
    // 3650 days back is about ten years, before any cost was recorded, and the routine answers 0
    // there instead of null.
    QTest::newRow("average cost before any")
        << "select KELTA_MAT.CUSTO_MEDIO(2001, SYSDATE - 3650, 1) from dual" << QVariant("0");
    QTest::newRow("order started")
        << "select KELTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(1002) from dual"
        << QVariant("Iniciada");
    QTest::newRow("order not started")
        << "select KELTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(1004) from dual"
        << QVariant("Não Iniciada");
    QTest::newRow("order's last state")
        << "select KELTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(1002) from dual" << QVariant("S");
    // No company has been set on either session at this point, and companySurvivesRollback() sets
    // one later.
    QTest::newRow("company not set") << "select KELTA.PKG_KELTA.GET_EMPRESA from dual" << QVariant();
}

// The embedded engine is held to the written value first and the server to the embedded engine
// second, so the failing comparison tells which of the two departs.
void TestHostServer::routinesAnswerAsEmbedded()
{
    QFETCH(QString, call);
    QFETCH(QVariant, expected);
    const QVariant embedded = m_local->value(call);
    if (expected.isValid())
        QCOMPARE(embedded, expected);
    QCOMPARE(m_server->value(call), embedded);
}

// The company is state of the session and not data of the transaction: set inside a transaction,
// it must outlive the rollback, as an Oracle package variable does. It must not reach another
// session either, so a fresh connection still answers null.
void TestHostServer::companySurvivesRollback()
{
    for (Session *session : {m_local.get(), m_server.get()}) {
        session->db().startTransaction();
        // The parameter goes in as the floating-point number 2.0 and must come back as "2",
        // without decimals.
        session->exec(QStringLiteral("BEGIN KELTA.PKG_KELTA.SET_EMPRESA(:empresa); END;"), {{"empresa", 2.0}});
        session->db().rollback();
        QCOMPARE(session->value(QStringLiteral("select KELTA.PKG_KELTA.GET_EMPRESA from dual")), QVariant("2"));
    }
    const QString other = QStringLiteral("other");
    {
        // The inner block ends the second Session before its connection is removed, because Qt
        // warns and breaks the queries of a connection removed while in use.
        connectAnother(other);
        Session another(other);
        QCOMPARE(another.value(QStringLiteral("select KELTA.PKG_KELTA.GET_EMPRESA from dual")), QVariant());
    }
    QSqlDatabase::removeDatabase(other);
}

void TestHostServer::rolePassword_data()
{
    // An empty error column means that the password must be accepted.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("error");
    QTest::newRow("right") << TestDatabase::rolePassword() << QString();
    QTest::newRow("wrong") << "TESTROLEPASSWORD0123456789ABD"
                           << "ORA-01979";
}

// Both outcomes are checked on both engines. A statement that passes is right only when no error
// is expected, and a refusal is right only when its text holds the expected code, ORA-01979,
// Oracle's code for a missing or invalid role password.
void TestHostServer::rolePassword()
{
    QFETCH(QString, password);
    QFETCH(QString, error);
    for (Session *session : {m_local.get(), m_server.get()}) {
        try {
            session->exec(QStringLiteral("SET ROLE KELTA_USER IDENTIFIED BY \"%1\"").arg(password));
            QVERIFY(error.isEmpty());
        } catch (const DatabaseError &refused) {
            QVERIFY2(!error.isEmpty() && QString::fromUtf8(refused.what()).contains(error), refused.what());
        }
    }
}

// An item of an accounted movement type whose account has no ledger account in the company:
// refused with the CTB_ONLINE message, nothing stored, and its inconsistency recorded after
// the rollback, as on the embedded engine.
void TestHostServer::unaccountedItemIsRefusedAndRecorded()
{
    const QString insert = QStringLiteral(
        "insert into kelta_ven.requisicao_produto_item (id_requisicao_produto_item, id_requisicao_produto, "
        "sequencial_produto, codigo_empenho) values (9001, :req, 1, 999001)");
    // The requisition is looked up by its movement type instead of by a fixed number, so the test
    // follows the demo rows. contabilizar = 1 is what brings the accounting rule into play.
    const QString requisition =
        QStringLiteral("select min(r.id_requisicao_produto) from kelta_ven.requisicao_produto r "
                       "join kelta_mat.tipo_movimentacao t on t.codigo_tipo_movimentacao = r.codigo_tipo_movimentacao "
                       "where t.contabilizar = 1");
    // The count and the highest text come back as one value, so a single comparison between the
    // engines covers both.
    const QString recorded = QStringLiteral("select count(*) || ' ' || max(descricao_erro) "
                                            "from kelta_fis.inconsistencia_contabilizacao");
    for (Session *session : {m_local.get(), m_server.get()}) {
        const QVariant id = session->value(requisition);
        session->db().startTransaction();
        try {
            session->exec(insert, {{"req", id.toDouble()}});
            // QFAIL returns from the test, so reaching this line ends it before the rollback.
            QFAIL("the item was stored");
        } catch (const DatabaseError &refused) {
            QVERIFY2(QString::fromUtf8(refused.what()).contains(QLatin1String("ORA-20900: CTB_ONLINE")),
                     refused.what());
        }
        // The rollback comes before the recording, so the record has to be built from what the
        // session remembers of the refusal and not from rows of the transaction.
        session->db().rollback();
        QCOMPARE(session->value(QStringLiteral("select count(*) from kelta_ven.requisicao_produto_item "
                                               "where id_requisicao_produto_item = 9001")),
                 QVariant("0"));
        // GRAVA_INCONSISTENCIA runs once before and once after ZERA_INCONSISTENCIA. The count
        // compared below includes whatever the second run adds, so engines that treat the clearing
        // differently give different counts.
        session->exec(QStringLiteral("BEGIN KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;"));
        session->exec(QStringLiteral("BEGIN KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.ZERA_INCONSISTENCIA; END;"));
        session->exec(QStringLiteral("BEGIN KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.GRAVA_INCONSISTENCIA; END;"));
    }
    QCOMPARE(m_server->value(recorded), m_local->value(recorded));
    // Agreement alone would also hold if both engines had recorded nothing, so the text must name
    // the item and the account.
    QVERIFY2(m_local->value(recorded).toString().contains(QLatin1String("item 9001: conta 999001 sem conta")),
             qPrintable(m_local->value(recorded).toString()));
}

// A box knows the item that took it: marked on insert, moved on update, freed on delete.
void TestHostServer::boxMarking()
{
    // The lowest and the highest free box come back in one text and are split below. The item is
    // put in the first and then moved to the last, which takes two different boxes.
    const QString freeBoxes = QStringLiteral("select min(id_lote_entrada) || ' ' || max(id_lote_entrada) "
                                             "from kelta_pcp.lote_entrada where id_requisicao_produto_item is null");
    // nvl turns the mark of a free box into 0, so a free box reads as "0" while a box that does
    // not exist reads as an invalid value.
    const QString markOf = QStringLiteral("select nvl(id_requisicao_produto_item, 0) from kelta_pcp.lote_entrada "
                                          "where id_lote_entrada = :box");
    // A movement type with contabilizar = 0 keeps the item clear of the accounting rule that
    // refuses the one in unaccountedItemIsRefusedAndRecorded().
    const QString requisition =
        QStringLiteral("select min(r.id_requisicao_produto) from kelta_ven.requisicao_produto r "
                       "join kelta_mat.tipo_movimentacao t "
                       "on t.codigo_tipo_movimentacao = r.codigo_tipo_movimentacao "
                       "where t.contabilizar = 0");
    for (Session *session : {m_local.get(), m_server.get()}) {
        const QStringList boxes = session->value(freeBoxes).toString().split(u' ');
        // Checked before the two parts are read by index.
        QCOMPARE(boxes.size(), 2);
        const double first = boxes[0].toDouble(), last = boxes[1].toDouble();
        session->exec(QStringLiteral("insert into kelta_ven.requisicao_produto_item (id_requisicao_produto_item, "
                                     "id_requisicao_produto, sequencial_produto, id_lote_entrada) "
                                     "values (9002, :req, 1, :box)"),
                      {{"req", session->value(requisition).toDouble()}, {"box", first}});
        QCOMPARE(session->value(markOf, {{"box", first}}), QVariant("9002"));
        session->exec(QStringLiteral("update kelta_ven.requisicao_produto_item set id_lote_entrada = :box "
                                     "where id_requisicao_produto_item = 9002"),
                      {{"box", last}});
        // A move has two effects, and both are checked: the old box is freed and the new one is
        // marked.
        QCOMPARE(session->value(markOf, {{"box", first}}), QVariant("0"));
        QCOMPARE(session->value(markOf, {{"box", last}}), QVariant("9002"));
        // DELETE without FROM is Oracle's short form, which PostgreSQL does not accept, so the
        // dialect has to rewrite it on the server.
        session->exec(
            QStringLiteral("delete kelta_ven.requisicao_produto_item where id_requisicao_produto_item = 9002"));
        QCOMPARE(session->value(markOf, {{"box", last}}), QVariant("0"));
    }
}

// The module's own statements on the session table reach the session's temporary table.
void TestHostServer::sessionTableIsPrivate()
{
    const QString other = QStringLiteral("other");
    // Only the percent sign is a wildcard in LIKE. The asterisks are part of the names.
    const QString count = QStringLiteral("select count(*) from kelta.kelta_session where name like '*BDE*%'");
    {
        m_server->exec(
            QStringLiteral("insert into kelta.kelta_session (name, c_value) values ('*BDE*USER NAME', 'X')"));
        connectAnother(other);
        Session theirs(other);
        QCOMPARE(theirs.value(count), QVariant("0"));
        QCOMPARE(m_server->value(count), QVariant("1"));
        // The second session deletes by the same pattern and the first still counts its row. The
        // first session's own delete below then brings its count to 0.
        theirs.exec(QStringLiteral("delete kelta.kelta_session where name like '*BDE*%'"));
        QCOMPARE(m_server->value(count), QVariant("1"));
        m_server->exec(QStringLiteral("delete kelta.kelta_session where name like '*BDE*%'"));
        QCOMPARE(m_server->value(count), QVariant("0"));
    }
    // Done after the inner block, when the second Session no longer uses the connection.
    QSqlDatabase::database(other, false).close();
    QSqlDatabase::removeDatabase(other);
}

// Building the schema where it already stands must raise an error and leave the rows as they were,
// which the count taken before and after shows.
void TestHostServer::secondInitIsRefused()
{
    const QString tables = QStringLiteral("select count(*) from kelta_ven.requisicao_produto");
    const QVariant before = m_server->value(tables);
    QVERIFY_THROWS_EXCEPTION(DatabaseError,
                             HostServerDatabase::create(QSqlDatabase::database(QStringLiteral("server")),
                                                        {true, TestDatabase::rolePassword()}));
    QCOMPARE(m_server->value(tables), before);
}

// kelta-host's commands on a database of the cluster, one after the other.
void TestHostServer::commands_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("withPassword");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("output");

    // SOCKET stands for the cluster's socket folder, which is known only at run time and is filled
    // in by commands(). The last part of the path is the database: /nonexistent/cmd is reported
    // further down as database cmd on /nonexistent.
    const QStringList initDb{"init-db", "--driver", "QPSQL", "--server", "SOCKET/cmd", "--user", "operador"};
    const QStringList sql{"sql", "--driver", "QPSQL", "--server", "SOCKET/cmd", "--user", "operador"};
    // The order of the rows matters. This one must fail without creating anything, so that the
    // next can build the schema, and the one after it finds the schema there and is refused.
    QTest::newRow("init-db without a password") << initDb << false << 1 << "KELTA_DB_PASSWORD is not set";
    // With an empty output the printed text is not compared, and the exit status alone decides.
    QTest::newRow("init-db") << initDb << true << 0 << "";
    QTest::newRow("init-db again") << initDb << true << 1 << "already holds the host schema";
    // The argument c=2 fills the parameter :c. The output is the column's name in capitals and
    // then one line for each row.
    QTest::newRow("sql on the demo rows")
        << sql + QStringList{"select nome_fantasia from kelta_fis.empresa where codigo_empresa = :c", "c=2"} << true
        << 0 << "NOME_FANTASIA\nKELTA SUL\n";
    QTest::newRow("sql through a routine")
        << sql + QStringList{"select KELTA.PERMISSAO_EMPRESA(2) p from dual"} << true << 0 << "P\n1\n";
    QTest::newRow("sql without a password")
        << sql + QStringList{"select 1 from dual"} << false << 1 << "KELTA_DB_PASSWORD is not set";
    QTest::newRow("no server there") << QStringList{"sql",      "--driver",          "QPSQL",
                                                    "--server", "/nonexistent/cmd",  "--user",
                                                    "operador", "select 1 from dual"}
                                     << true << 1 << "Cannot connect to the database cmd on /nonexistent as operador";
    // A PostgreSQL cluster has a database named postgres from the start, so the connection
    // succeeds and the absence of the schema is what stops the command.
    QTest::newRow("a database without the schema")
        << QStringList{"sql",      "--driver",          "QPSQL", "--server", "SOCKET/postgres", "--user",
                       "operador", "select 1 from dual"}
        << true << 1 << "holds no host schema";
    const QStringList module{"--driver", "QPSQL", "--server", "SOCKET/cmd", "--user", "operador"};
    // The first four arguments are the driver and the server, so --user and its value are left
    // out.
    QTest::newRow("module without a user") << module.mid(0, 4) << true << 1 << "QPSQL needs --server";
    QTest::newRow("module without a password") << module << false << 1 << "KELTA_DB_PASSWORD is not set";
    QTest::newRow("module on a database without the schema")
        << QStringList{"--driver", "QPSQL", "--server", "SOCKET/postgres", "--user", "operador"} << true << 1
        << "holds no host schema";
    // Past the session and its rows, the host reaches the module, which fails at once.
    QTest::newRow("module failing at start-up") << module + QStringList{"--company", "2", "--module", THROWING_MODULE}
                                                << true << 1 << "the module failed at start-up";
}

void TestHostServer::commands()
{
    QFETCH(QStringList, arguments);
    QFETCH(bool, withPassword);
    QFETCH(int, status);
    QFETCH(QString, output);
    // A static local is set once, so the database is created by the first row only. Later rows
    // find it as the earlier ones left it.
    static const bool created =
        QSqlQuery(QSqlDatabase::database(QStringLiteral("admin"))).exec(QStringLiteral("CREATE DATABASE cmd"));
    QVERIFY(created);
    arguments.replaceInStrings(QLatin1String("SOCKET"), m_cluster->socketFolder());
    QProcess host;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // A value inherited from the environment of the test run would hide the case of an unset
    // password.
    environment.remove(QStringLiteral("KELTA_DB_PASSWORD"));
    // The variable is then set but empty. The commands tell this from an unset one: the rows with
    // a password get past the check that stops the others.
    if (withPassword)
        environment.insert(QStringLiteral("KELTA_DB_PASSWORD"), QString());
    host.setProcessEnvironment(environment);
    host.start(QStringLiteral(KELTA_HOST), arguments);
    // Waits for up to two minutes, as init-db builds a whole schema; Qt's default is 30 seconds.
    QVERIFY(host.waitForFinished(120000));
    const QString printed = QString::fromUtf8(host.readAllStandardOutput() + host.readAllStandardError());
    QVERIFY2(host.exitCode() == status, qPrintable(printed));
    // A successful command must print exactly the expected text, and since the error stream is
    // appended to it, a stray warning fails the row too. Error texts are only searched for the
    // expected part.
    if (status == 0 && !output.isEmpty())
        QCOMPARE(printed, output);
    else
        QVERIFY2(printed.contains(output), qPrintable(printed));
}

// The host's session on the server handed to the real module as kelta-host hands it over: the
// module reads and consumes the session rows and opens its list on the company handed over.
void TestHostServer::moduleRunsOnTheServer()
{
    // HostSession::open() runs inside this process, so the variable is set here, empty as in
    // commands().
    qputenv("KELTA_DB_PASSWORD", QByteArray());
    const QString connection = QStringLiteral("kelta-host");
    const ConnectionSettings settings{QStringLiteral("QPSQL"), m_cluster->socketFolder() + QStringLiteral("/host"),
                                      PostgresCluster::superuser()};
    try {
        const QSqlDatabase db = HostSession::open(connection, settings);
        // The last argument is the company handed over. The list must open on it, which the text
        // "( 02) " in its company box shows further down.
        HostSession::prepareForModule(db, settings, 1, 2);
    } catch (const std::exception &error) {
        QFAIL(error.what());
    }
    {
        Session host(connection);
        const QString handedOver = QStringLiteral("select count(*) from kelta.kelta_session where name like '*BDE*%'");
        // The eight rows are there until synchronise() runs and gone after it: the module consumes
        // what it reads.
        QCOMPARE(host.value(handedOver), QVariant("8"));
        ModuleHost module(QStringLiteral(KELTA_MODULE));
        module.synchronise(connection);
        QCOMPARE(host.value(handedOver), QVariant("0"));
        // A statement the server refused would show the module's error window: it is closed and
        // its text fails the test, where it would otherwise wait for a user.
        QString refusal;
        ModalWatcher failure([&](QWidget *window) {
            refusal = window->objectName();
            for (const QPlainTextEdit *text : window->findChildren<QPlainTextEdit *>())
                refusal += u' ' + text->toPlainText();
        });
        // The list is opened non-modal, so the call returns with the window still on screen for
        // the checks below.
        module.openRequisitions(false);
        QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
        // The window is found among the application's top-level widgets by its object name, since
        // openRequisitions() is not asked for one.
        QWidget *list = nullptr;
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->objectName() == QLatin1String("F_RequisicaoProduto"))
                list = window;
        QVERIFY(list && list->isVisible());
        const auto *company = list->findChild<QComboBox *>(QStringLiteral("Combo_Empresa"));
        QVERIFY(company);
        QVERIFY2(company->currentText().startsWith(QLatin1String("( 02) ")), qPrintable(company->currentText()));
        const auto *grid = list->findChild<QAbstractItemView *>();
        QVERIFY(grid && grid->model()->rowCount() > 0);
        // The window goes while its code is loaded, as the host's user closes it.
        delete list;
        // Events still queued after the deletion are delivered before exit() ends the module.
        QCoreApplication::sendPostedEvents();
        module.exit();
    }
    // The connection is the host's own and is closed here, once the Session and the module of the
    // block above are gone.
    QSqlDatabase::database(connection, false).close();
    QSqlDatabase::removeDatabase(connection);
}

QTEST_MAIN(TestHostServer)
#include "tst_hostserver.moc"
