// The substitute host as admins and the module meet it: init-db, sql, and the module's
// exported surface.

#include "TestDatabase.h"

#include <QDir>
#include <QLibrary>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

struct Run
{
    int status;
    QStringList lines;
    QString errors;
};

Run host(const QStringList &arguments)
{
    QProcess process;
    process.start(QStringLiteral(KELTA_HOST), arguments);
    process.waitForFinished(60000);
    const QString out = QString::fromUtf8(process.readAllStandardOutput());
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            out.split(u'\n', Qt::SkipEmptyParts), QString::fromUtf8(process.readAllStandardError())};
}

} // namespace

class TestHost : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void initDbRefusesAnExistingDatabase();
    void emptyDatabaseHasNoDemoRows();
    void statements_data();
    void statements();
    void sequencesAdvance();
    void failingStatementExitsNonZero();
    void moduleExportsExactlyTheEntryPoints_data();
    void moduleExportsExactlyTheEntryPoints();
    void hostConnectionOutlivesTheModule();

private:
    QTemporaryDir m_dir;
    QString m_demo;
};

void TestHost::initTestCase()
{
    m_demo = m_dir.filePath("demo");
    const Run created = host({"init-db", m_demo});
    QVERIFY2(created.status == 0, qPrintable(created.errors));
}

void TestHost::initDbRefusesAnExistingDatabase()
{
    const Run again = host({"init-db", m_demo});
    QVERIFY(again.status != 0);
    QVERIFY(again.errors.contains("already exists"));
}

void TestHost::emptyDatabaseHasNoDemoRows()
{
    const QString empty = m_dir.filePath("empty");
    QCOMPARE(host({"init-db", empty, "--empty"}).status, 0);
    QCOMPARE(host({"sql", empty, "select count(*) n from kelta_fis.empresa"}).lines, QStringList({"N", "0"}));
}

void TestHost::statements_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QStringList>("expected");

    const QString companies = "select /*PRG#7634*/ * from(\nselect codigo_empresa,\n"
                              "'('||to_char(codigo_empresa,'09')||') '||razao_social razao_social\n"
                              "from kelta_fis.empresa\nwhere KELTA.PERMISSAO_EMPRESA(EMPRESA.CODIGO_EMPRESA)=1\n"
                              ")order by razao_social";
    QTest::newRow("session user") << QStringList{"select user \"USER\" from dual"} << QStringList{"USER", "OPERADOR"};
    QTest::newRow("another user") << QStringList{"select user \"USER\" from dual", "--user", "consulta"}
                                  << QStringList{"USER", "CONSULTA"};
    QTest::newRow("companies the operator may use")
        << QStringList{companies}
        << QStringList{"CODIGO_EMPRESA\tRAZAO_SOCIAL", "1\t( 01) FRIGORIFICO KELTA ALIMENTOS S/A",
                       "2\t( 02) KELTA ALIMENTOS FILIAL SUL"};
    QTest::newRow("companies a read-only user may use")
        << QStringList{companies, "--user", "CONSULTA"}
        << QStringList{"CODIGO_EMPRESA\tRAZAO_SOCIAL", "1\t( 01) FRIGORIFICO KELTA ALIMENTOS S/A"};
    QTest::newRow("future-days limit")
        << QStringList{"select trunc((sysdate) + pm.dias_futuros_estoque) as data_limite \n"
                       "from kelta_mat.parametro_materiais pm\nwhere pm.codigo_empresa = :codigo_empresa ",
                       "codigo_empresa=1"}
        << QStringList{"DATA_LIMITE",
                       QString::number(QDate(1899, 12, 30).daysTo(QDate::currentDate().addDays(5)))};
    QTest::newRow("date column printed with its time")
        << QStringList{"select data_movimento from kelta_ven.requisicao_produto where id_requisicao_produto = :id",
                       "id=1001"}
        << QStringList{"DATA_MOVIMENTO", QDate::currentDate().addDays(-25).toString("dd/MM/yyyy") + " 00:00:00"};
    QTest::newRow("text parameter") << QStringList{"select count(*) n from kelta.usuario_banco where username = :u",
                                                   "u=OPERADOR"}
                                    << QStringList{"N", "1"};
    QTest::newRow("statement without rows prints nothing")
        << QStringList{"delete kelta.kelta_session where name like '*BDE*%'"} << QStringList{};
}

void TestHost::statements()
{
    QFETCH(QStringList, arguments);
    QFETCH(QStringList, expected);
    const Run run = host(QStringList{"sql", m_demo} + arguments);
    QVERIFY2(run.status == 0, qPrintable(run.errors));
    QCOMPARE(run.lines, expected);
}

void TestHost::sequencesAdvance()
{
    const QString next = "SELECT kelta_ven.sq_requisicao_produto_item.NEXTVAL SEQUENCIAL FROM DUAL";
    const Run first = host({"sql", m_demo, next});
    const Run second = host({"sql", m_demo, next});
    QCOMPARE(first.lines.value(0), QString("SEQUENCIAL"));
    QCOMPARE(second.lines.value(1).toInt(), first.lines.value(1).toInt() + 1);
}

void TestHost::failingStatementExitsNonZero()
{
    const Run run = host({"sql", m_demo, "select * from kelta.nao_existe"});
    QVERIFY(run.status != 0);
    QCOMPARE(run.errors.trimmed(), QString("no such table: kelta.nao_existe"));
}

void TestHost::moduleExportsExactlyTheEntryPoints_data()
{
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<bool>("exported");
    QTest::newRow("DBSync") << "DBSync" << true;
    QTest::newRow("Ex_F_RequisicaoProduto") << "Ex_F_RequisicaoProduto" << true;
    QTest::newRow("LibExit") << "LibExit" << true;
    QTest::newRow("no helper") << "_Z19LeParametrosSessaov" << false;
    QTest::newRow("no internal routine") << "_Z16MostraFormularioP7QDialogb" << false;
}

void TestHost::moduleExportsExactlyTheEntryPoints()
{
    QFETCH(QString, symbol);
    QFETCH(bool, exported);
    QLibrary module(QStringLiteral(KELTA_MODULE));
    QVERIFY2(module.load(), qPrintable(module.errorString()));
    QCOMPARE(module.resolve(symbol.toLatin1().constData()) != nullptr, exported);
}

void TestHost::hostConnectionOutlivesTheModule()
{
    TestDatabase database;
    {
        QLibrary module(QStringLiteral(KELTA_MODULE));
        QVERIFY2(module.load(), qPrintable(module.errorString()));
        using DBSync = void (*)(void *, const char *, void *);
        using LibExit = void (*)();
        const QByteArray handle = database.connectionName().toUtf8();
        reinterpret_cast<DBSync>(module.resolve("DBSync"))(nullptr, handle.constData(), nullptr);
        reinterpret_cast<LibExit>(module.resolve("LibExit"))();
        QVERIFY(module.unload());
    }
    // Every function of the connection must still be the host's own.
    QCOMPARE(database.value("select user \"USER\" from dual").toString(), QString("OPERADOR"));
    QVERIFY(database.value("select sysdate from dual").isValid());
}

QTEST_MAIN(TestHost)
#include "tst_host.moc"
