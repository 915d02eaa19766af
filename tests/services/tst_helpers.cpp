// The one-shot database questions and workstation facts every window relies on.

#include "platform/db/DatabaseError.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"

#include "ModuleFixture.h"
#include "TestDatabase.h"

#include <QBuffer>
#include <QSysInfo>
#include <QtTest>

namespace {

// A record in a chosen state, as a data set would expose it.
class FakeRecord : public EditableRecord
{
public:
    // The tests reach the fields by position: 0 is CODIGO, 1 is NOME and 2 is FOTO, the large
    // object.
    explicit FakeRecord(State state) : m_state(state)
    {
        m_fields = {Field("CODIGO", FieldType::Float), Field("NOME", FieldType::String),
                    Field("FOTO", FieldType::Blob)};
    }
    State state() const override { return m_state; }
    // Stays true even for an inactive record, so in these tests the state alone has to rule such a
    // record out.
    bool hasCurrentRecord() const override { return true; }
    const QList<Field> &fields() const override { return m_fields; }
    // Gives the tests a field they can change, which the read-only list of the interface does not
    // allow. The index must be from 0 to 2.
    Field &field(int i) { return m_fields[i]; }

private:
    State m_state;
    QList<Field> m_fields;
};

QByteArray pngLogo()
{
    QImage image(4, 4, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // The format is named because a buffer has no file name whose suffix could tell it.
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

class TestHelpers : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nomeEmpresa_data();
    void nomeEmpresa();
    void nomeEmpresaOfAllNeedsNoDatabase();
    void logotipo_data();
    void logotipo();
    void logotipoSwallowsFailures();
    void usuarioBanco();
    void buscaValor_data();
    void buscaValor();
    void configValor();
    void empresaAtual();
    void proximoSequencialTrimsTheName();
    void proximoSequencialOfUnknownSequence();
    void proximoSequencialReportsOtherFailuresAsTheyAre();
    void dataServidorIsTheServersClock();
    void registroAlterado_data();
    void registroAlterado();
    void registroAlteradoWithoutRecord();
    void gravaClausulaIn_data();
    void gravaClausulaIn();
    void gravaClausulaInRefusesOtherTypes_data();
    void gravaClausulaInRefusesOtherTypes();
    void limpaClausulaInClearsOneList();
    void nomeEstacao_data();
    void nomeEstacao();
    void iif();
    void leParametrosSessao();

private:
    std::unique_ptr<ModuleFixture> m_database;
};

void TestHelpers::init()
{
    m_database = std::make_unique<ModuleFixture>();
    // Company 1 has a logo and company 2 has none. The tests use 5 and 99 as unknown codes, so
    // neither may be added here.
    m_database->exec("insert into kelta_fis.empresa (codigo_empresa, razao_social, logotipo) values "
                     "(1, 'Frigorífico Kelta', :logo), (2, 'Filial Sul', null)",
                     {{"logo", pngLogo()}});
}

void TestHelpers::cleanup() { m_database.reset(); }

void TestHelpers::nomeEmpresa_data()
{
    QTest::addColumn<double>("company");
    QTest::addColumn<QString>("expected");
    QTest::newRow("upper case") << 1.0 << "FRIGORÍFICO KELTA";
    // An unknown company gives an empty name and no error, unlike zero and below, which stand for
    // all companies.
    QTest::newRow("unknown") << 99.0 << "";
    QTest::newRow("zero is every company") << 0.0 << "<Todas>";
    QTest::newRow("negative is every company") << -1.0 << "<Todas>";
}

void TestHelpers::nomeEmpresa()
{
    QFETCH(double, company);
    QFETCH(QString, expected);
    QCOMPARE(NomeEmpresa(company), expected);
}

void TestHelpers::nomeEmpresaOfAllNeedsNoDatabase()
{
    // Without a connection, company 0 still gets its answer while company 1 throws, so the
    // "<Todas>" case must be decided before the database is touched.
    DataModule_Library->Database1.release();
    QCOMPARE(NomeEmpresa(0), QString("<Todas>"));
    QVERIFY_THROWS_EXCEPTION(DatabaseError, NomeEmpresa(1));
}

void TestHelpers::logotipo_data()
{
    QTest::addColumn<QVariant>("company");
    QTest::addColumn<bool>("hasLogo");
    QTest::newRow("company with a logo") << QVariant(1.0) << true;
    QTest::newRow("company without a logo") << QVariant(2.0) << false;
    QTest::newRow("no current company") << QVariant() << false;
}

void TestHelpers::logotipo()
{
    QFETCH(QVariant, company);
    QFETCH(bool, hasLogo);
    // A null company is left unset, which gives the row without a current company.
    if (!company.isNull())
        DataModule_Library->SetEmpresa(company.toDouble());
    const QImage logo = LogotipoEmpresa();
    QCOMPARE(!logo.isNull(), hasLogo);
    // The size shows that the stored PNG was really decoded: it was drawn as 4 by 4 pixels.
    if (hasLogo)
        QCOMPARE(logo.size(), QSize(4, 4));
}

void TestHelpers::logotipoSwallowsFailures()
{
    // Without the table the query has to fail. The caller gets a null image and no exception, the
    // same result as for a company without a logo.
    m_database->dropTable("kelta_fis.empresa");
    QVERIFY(LogotipoEmpresa().isNull());
}

void TestHelpers::usuarioBanco() { QCOMPARE(UsuarioBanco(), QString("OPERADOR")); }

void TestHelpers::buscaValor_data()
{
    QTest::addColumn<QVariant>("key");
    QTest::addColumn<QString>("extra");
    QTest::addColumn<QVariant>("expected");
    // The key is the floating-point number 2.0 and must still match company 2 once bound as text,
    // so it may not turn into something like "2.0".
    QTest::newRow("number key bound as text") << QVariant(2.0) << "" << QVariant("Filial Sul");
    QTest::newRow("text key") << QVariant("1") << "" << QVariant("Frigorífico Kelta");
    // No match gives a null value rather than an empty text or an error.
    QTest::newRow("not found is null") << QVariant(5.0) << "" << QVariant();
    QTest::newRow("extra condition keeps the row")
        << QVariant(1.0) << "logotipo is not null" << QVariant("Frigorífico Kelta");
    QTest::newRow("extra condition drops the row") << QVariant(2.0) << "logotipo is not null" << QVariant();
    // The condition must act as "key = 2 and (1 = 0 or 1 = 1)". Without the parentheses AND would
    // bind first, the trailing 1 = 1 would accept every row, and company 1 could be returned.
    QTest::newRow("extra condition with OR stays inside its parentheses")
        << QVariant(2.0) << "1 = 0 or 1 = 1" << QVariant("Filial Sul");
}

void TestHelpers::buscaValor()
{
    QFETCH(QVariant, key);
    QFETCH(QString, extra);
    QFETCH(QVariant, expected);
    QCOMPARE(BuscaValor("KELTA_FIS.EMPRESA", "RAZAO_SOCIAL", "CODIGO_EMPRESA", key, extra), expected);
}

void TestHelpers::configValor()
{
    QCOMPARE(ConfigValor("UTILIZA_WF_PRODUCAO").toInt(), 0);
    m_database->exec("delete kelta.config_kelta");
    // With the configuration row deleted the answer is null, which a caller can tell from the 0
    // read before.
    QVERIFY(ConfigValor("UTILIZA_WF_PRODUCAO").isNull());
    // A name that does not exist throws even though the table is empty, so null is kept for a
    // missing row.
    QVERIFY_THROWS_EXCEPTION(DatabaseError, ConfigValor("NAO_EXISTE"));
}

void TestHelpers::empresaAtual()
{
    DataModule_Library->SetEmpresa(2);
    const QVariant company = EmpresaAtual();
    // The company is set as a number but must come back as an int variant; the type is checked
    // because code that looks at the variant's type would treat a double differently.
    QCOMPARE(company.typeId(), int(QMetaType::Int));
    QCOMPARE(company.toInt(), 2);
}

void TestHelpers::proximoSequencialTrimsTheName()
{
    // Each call draws a number. The padded name and the plain one must reach the same sequence, so
    // the second draw is exactly one higher.
    const double first = ProximoSequencial("  kelta_ven.sq_requisicao_produto  ");
    QCOMPARE(ProximoSequencial("kelta_ven.sq_requisicao_produto"), first + 1);
}

void TestHelpers::proximoSequencialOfUnknownSequence()
{
    try {
        ProximoSequencial(" kelta_ven.sq_nada ");
        // Reached only when the call above did not throw.
        QFAIL("an unknown sequence must fail");
    } catch (const DatabaseError &error) {
        // The message names the sequence without the blanks that surrounded it in the call.
        QCOMPARE(error.text(), QString("Sequence kelta_ven.sq_nada não existe!"));
    }
}

void TestHelpers::proximoSequencialReportsOtherFailuresAsTheyAre()
{
    if (TestDatabase::onServer())
        QSKIP("a read-only session is the embedded engine's PRAGMA; the server's sequences are drawn even then");
    // A database that cannot be written (as when the disk is full or another terminal
    // holds the lock) is no missing sequence.
    m_database->exec("PRAGMA query_only = ON");
    try {
        ProximoSequencial("kelta_ven.sq_requisicao_produto");
        QFAIL("a database that cannot be written must fail");
    } catch (const DatabaseError &error) {
        // The engine's own text must come through, not the "não existe!" message kept for unknown
        // sequences.
        QCOMPARE(error.text(), QString("attempt to write a readonly database"));
    }
    // Once writing is allowed again the same name works, which proves that the sequence existed
    // all along.
    m_database->exec("PRAGMA query_only = OFF");
    QVERIFY(ProximoSequencial("kelta_ven.sq_requisicao_produto") > 0);
}

void TestHelpers::dataServidorIsTheServersClock()
{
    // A second of slack on each side allows for a server time cut to whole seconds: 10:00:05 is
    // still accepted when the local clock read 10:00:05.400 before the call.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    const QDateTime server = DataServidor();
    QVERIFY(server >= before && server <= QDateTime::currentDateTime().addSecs(1));
}

void TestHelpers::registroAlterado_data()
{
    // The state travels through the data table as an int and is cast back in the test.
    QTest::addColumn<int>("state");
    QTest::addColumn<QVariant>("oldName");
    QTest::addColumn<QVariant>("newName");
    QTest::addColumn<bool>("blobWritten");
    QTest::addColumn<bool>("changed");
    using S = EditableRecord::State;
    // A new record counts as changed only when some field has a value; merely being in insert
    // state is not enough.
    QTest::newRow("insert, every field null") << int(S::Insert) << QVariant() << QVariant() << false << false;
    QTest::newRow("insert, one field filled") << int(S::Insert) << QVariant() << QVariant("X") << false << true;
    QTest::newRow("edit, value changed") << int(S::Edit) << QVariant("A") << QVariant("B") << false << true;
    QTest::newRow("edit, same text") << int(S::Edit) << QVariant("A") << QVariant("A") << false << false;
    // The text is the same before and after, so only the modified flag of the large object makes
    // this record count as changed.
    QTest::newRow("edit, large object written") << int(S::Edit) << QVariant("A") << QVariant("A") << true << true;
    // The values differ here, yet the record is not being edited, so the state outweighs the
    // comparison.
    QTest::newRow("browse never counts") << int(S::Browse) << QVariant("A") << QVariant("B") << false << false;
}

void TestHelpers::registroAlterado()
{
    QFETCH(int, state);
    QFETCH(QVariant, oldName);
    QFETCH(QVariant, newName);
    QFETCH(bool, blobWritten);
    QFETCH(bool, changed);
    FakeRecord record(static_cast<EditableRecord::State>(state));
    record.field(1).setOldValue(oldName);
    record.field(1).setValue(newName);
    // The large object gets just a flag and no values, as its content is not what the test varies.
    record.field(2).setModified(blobWritten);
    QCOMPARE(RegistroAlterado(&record), changed);
}

void TestHelpers::registroAlteradoWithoutRecord()
{
    // A null record is a valid argument and counts as unchanged.
    QVERIFY(!RegistroAlterado(nullptr));
    FakeRecord inactive(EditableRecord::State::Inactive);
    // The filled field would count as a change in insert state, so the false result below comes
    // from the inactive state.
    inactive.field(1).setValue("X");
    QVERIFY(!RegistroAlterado(&inactive));
}

void TestHelpers::gravaClausulaIn_data()
{
    QTest::addColumn<QVariant>("value");
    // The three columns of a row are joined by tabs, so "15\t\t" means that numero is 15 and the
    // other two are empty. Each type of value must fill its own column and no other.
    QTest::addColumn<QString>("expected"); // numero, data, caracter
    QTest::newRow("double") << QVariant(15.0) << "15\t\t";
    QTest::newRow("integer") << QVariant(int(42)) << "42\t\t";
    QTest::newRow("fraction") << QVariant(2.75) << "2.75\t\t";
    QTest::newRow("date") << QVariant(QDate(2026, 12, 24)) << "\t24/12/2026\t";
    QTest::newRow("text") << QVariant(QString("ABC")) << "\t\tABC";
}

void TestHelpers::gravaClausulaIn()
{
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    GravaClausulaIn(3, value);
    // Comparing with a one-element list also checks that exactly one row was written for the key.
    QCOMPARE(m_database->rows("select numero, data, caracter from kelta.clausula_in where chave = 3"),
             QStringList{expected});
}

void TestHelpers::gravaClausulaInRefusesOtherTypes_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::newRow("boolean") << QVariant(true);
    QTest::newRow("null") << QVariant();
    // An int is accepted but a 64-bit integer is not, so the choice goes by the exact type and not
    // by whether the value could be converted to a number.
    QTest::newRow("64-bit integer") << QVariant(qlonglong(7));
    QTest::newRow("word") << QVariant::fromValue(quint16(7));
}

void TestHelpers::gravaClausulaInRefusesOtherTypes()
{
    QFETCH(QVariant, value);
    try {
        GravaClausulaIn(3, value);
        QFAIL("the value must be refused");
    } catch (const DatabaseError &error) {
        QCOMPARE(error.text(), QString("Tipo de dado inválido!"));
    }
    // The refusal must come before anything is stored, so the table is still empty.
    QCOMPARE(m_database->value("select count(*) from kelta.clausula_in").toInt(), 0);
}

void TestHelpers::limpaClausulaInClearsOneList()
{
    // List 3 holds two values and list 4 one; clearing 3 must remove both of its rows and leave
    // the other list alone.
    GravaClausulaIn(3, 1.0);
    GravaClausulaIn(3, 2.0);
    GravaClausulaIn(4, 1.0);
    LimpaClausulaIn(3);
    QCOMPARE(m_database->rows("select chave from kelta.clausula_in"), QStringList{"4"});
}

void TestHelpers::nomeEstacao_data()
{
    QTest::addColumn<QByteArray>("clientName");
    QTest::addColumn<QString>("expected");
    // The fallback is the computer's name cut to 15 characters and put in upper case.
    const QString computer = QSysInfo::machineHostName().left(15).toUpper();
    QTest::newRow("unset") << QByteArray() << computer;
    // A name this short is not believed and the computer's name is used instead, as it is for the
    // console, font name and question mark rows below.
    QTest::newRow("three characters") << QByteArray("abc") << computer;
    QTest::newRow("console session") << QByteArray("Console") << computer;
    QTest::newRow("font name garbage") << QByteArray("MS Sans Serif") << computer;
    QTest::newRow("question mark") << QByteArray("term?01") << computer;
    QTest::newRow("remote client in lower case") << QByteArray("estacao") << "ESTACAO";
    // Blanks are removed before the upper case is returned, so "  term01  " becomes "TERM01".
    QTest::newRow("trimmed") << QByteArray("  term01  ") << "TERM01";
}

void TestHelpers::nomeEstacao()
{
    QFETCH(QByteArray, clientName);
    QFETCH(QString, expected);
    // A null array means that the variable is absent, which is not the same as being set to an
    // empty text.
    if (clientName.isNull())
        qunsetenv("ClientName");
    else
        qputenv("ClientName", clientName);
    QCOMPARE(NomeEstacao(), expected);
    qunsetenv("ClientName");
}

void TestHelpers::iif()
{
    QCOMPARE(Iif(true, "ASC", "DESC").toString(), QString("ASC"));
    QCOMPARE(Iif(false, "ASC", "DESC").toString(), QString("DESC"));
}

void TestHelpers::leParametrosSessao()
{
    // Three names carry the upper-case marker and are to be read; "OUTRO" has none and
    // "*bde*MINUSCULO" has it in lower case, so both must be ignored.
    m_database->exec("insert into kelta.kelta_session (name, c_value, n_value) values "
                     "('*BDE*USER NAME', 'OPERADOR', 2), ('*BDE*LANGUAGE', '3', 1), "
                     "('*BDE*X*BDE*Y', 'v', 3), ('OUTRO', 'fica', 0), ('*bde*MINUSCULO', 'fica', 4)");
    // The marker is removed wherever it occurs, so "*BDE*X*BDE*Y" becomes "XY". The lines do not
    // follow the order of insertion: LANGUAGE, with n_value 1, comes before USER NAME, with 2.
    QCOMPARE(LeParametrosSessao(), QString("LANGUAGE=3\nUSER NAME=OPERADOR\nXY=v"));
    // Reading takes the parameters out of the table but leaves the two ignored rows in place.
    QCOMPARE(m_database->rows("select name from kelta.kelta_session order by name"),
             QStringList({"*bde*MINUSCULO", "OUTRO"}));
    // The first call consumed the parameters, so a second one finds none; a caller has to keep the
    // text it was given.
    QCOMPARE(LeParametrosSessao(), QString());
}

QTEST_MAIN(TestHelpers)
#include "tst_helpers.moc"
