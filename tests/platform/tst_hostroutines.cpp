// The host's stored routines on the embedded database, as the module relies on them.

#include "hostdb/HostDatabase.h"
#include "hostdb/HostRoutines.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/Query.h"

#include "TestDatabase.h"

#include <QSqlQuery>
#include <QtTest>

// Calls the host's routines in Oracle syntax, with packages, anonymous blocks and selects from
// dual, and checks what they give on the embedded SQLite database. Every test gets a new database
// with the few rows that init() inserts, and the expected values follow from those rows. Most
// calls go through the connection of TestDatabase; where state belongs to a session, a second
// connection on the same data shows what the two share. Errors are checked by their text, because
// the module shows or searches that text.
class TestHostRoutines : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void companyBelongsToTheSession();
    void companySurvivesRollback();
    void rights_data();
    void rights();
    void companyPermission_data();
    void companyPermission();
    void errorMessage_data();
    void errorMessage();
    void leafAccounts_data();
    void leafAccounts();
    void averageCost_data();
    void averageCost();
    void productionOrderSituation_data();
    void productionOrderSituation();
    void rolePassword_data();
    void rolePassword();
    void rolePasswordIsCheckedWhole_data();
    void rolePasswordIsCheckedWhole();
    void rolePasswordIsStoredSlowlyDerived();
    void rolePasswordHashIsPbkdf2Sha256();
    void sessionRowsArePrivateToTheirConnection();
    void valuesOracleRefuses_data();
    void valuesOracleRefuses();
    void lockedDatabaseSaysWhatToDo();
    void faultsOfTheDiskAreSaidInTheClerksWords_data();
    void faultsOfTheDiskAreSaidInTheClerksWords();
    void oneBoxOnOneItemOnly();
    void failedAccountingIsRecordedAndCleared();

private:
    // Movement type 1 is not accounted and type 2 is, as set in init(); an item's accounting is
    // tried only under type 2.
    void insertRequisition(double id, int movementType, double company);
    // The box and the account may both be null. The account is the number in the "conta" column,
    // such as 3100, and not the account's code.
    void insertItem(double id, double requisition, const QVariant &box, const QVariant &account);
    std::unique_ptr<TestDatabase> m_database;
};

void TestHostRoutines::init()
{
    m_database = std::make_unique<TestDatabase>();
    TestDatabase &db = *m_database;
    // The fixtures below hold only the rows each routine reads.
    QSqlQuery(QSqlDatabase::database(db.connectionName())).exec("PRAGMA foreign_keys = OFF");
    // A right is withheld by 1, while null and 0 allow it. OPERADOR has a mix of null and 0, and
    // CONSULTA is refused everything.
    db.exec("insert into kelta.usuario_banco (username, no_insert, no_update, no_delete) values "
            "('OPERADOR', null, 0, null), ('CONSULTA', 1, 1, 1)");
    db.exec("insert into kelta.usuario_empresa (username, codigo_empresa) values ('OPERADOR', 1), ('CONSULTA', 2)");
    // The fragment is part of the engine's own text for a broken unique constraint, so
    // errorMessage() can find it in a raw error.
    db.exec("insert into kelta.mensagem_erro (id_mensagem_erro, trecho, mensagem) values "
            "(1, 'UNIQUE constraint failed: requisicao_produto_item.id_lote_entrada', 'Caixa já requisitada.')");
    // Account code 11 is a child of 10. The numbers 3000 and 3100 are what a user types; the codes
    // link the accounts to each other.
    db.exec("insert into kelta_fis.conta_contabil (codigo_conta_contabil, codigo_empresa, conta, descricao, "
            "codigo_conta_contabil_pai) values (10, 1, 3000, 'DESPESAS', null), (11, 1, 3100, 'CONSUMO', 10)");
    // Company 1 has two costs for material 5, one from each date, and company 2 has one, so a
    // lookup that ignored the date or the company would give a wrong figure.
    db.exec("insert into kelta_mat.historico_custo_medio (codigo_material, codigo_empresa, data, custo_medio) values "
            "(5, 1, :d1, 2.5), (5, 1, :d2, 3.0), (5, 2, :d1, 9.0)",
            {{"d1", QDate(2026, 11, 1)}, {"d2", QDate(2026, 12, 1)}});
    // Order 100 has two situations, A and then S; order 101 has one, F; order 102 has none.
    db.exec("insert into kelta_pcp.historico_horas_tabela_pcp (id_historico, id_tabela_pcp, data, situacao) values "
            "(1, 100, :d1, 'A'), (2, 100, :d2, 'S'), (3, 101, :d1, 'F')",
            {{"d1", QDate(2026, 11, 1)}, {"d2", QDate(2026, 12, 1)}});
    db.exec("insert into kelta_mat.tipo_movimentacao (codigo_tipo_movimentacao, descricao, operacao, classificacao, "
            "contabilizar) values (1, 'CONSUMO', 'S', 'R', 0), (2, 'CONSUMO CONTABIL', 'S', 'R', 1)");
    db.exec("insert into kelta_ven.produto (sequencial_produto, codigo_produto, descricao, codigo_material, "
            "codigo_unidade_medida) values (1, 1, 'PRODUTO', 5, 'KG')");
}

void TestHostRoutines::cleanup() { m_database.reset(); }

// The kind REQ and the document DOC-1 are fixed here and come back in the inconsistency that
// failedAccountingIsRecordedAndCleared() expects.
void TestHostRoutines::insertRequisition(double id, int movementType, double company)
{
    m_database->exec(
        "insert into kelta_ven.requisicao_produto (id_requisicao_produto, data_movimento, codigo_empresa, "
        "codigo_tipo_movimentacao, especie, documento) values (:id, sysdate, :empresa, :tipo, 'REQ', 'DOC-1')",
        {{"id", id}, {"empresa", company}, {"tipo", movementType}});
}

// Throws DatabaseError when the engine refuses the item, either for a box already used or for an
// account that cannot be accounted.
void TestHostRoutines::insertItem(double id, double requisition, const QVariant &box, const QVariant &account)
{
    m_database->exec(
        "insert into kelta_ven.requisicao_produto_item (id_requisicao_produto_item, id_requisicao_produto, "
        "id_lote_entrada, sequencial_produto, codigo_empenho) values (:id, :req, :lote, 1, :empenho)",
        {{"id", id}, {"req", requisition}, {"lote", box}, {"empenho", account}});
}

// The current company is kept for each connection: set to 2 here, it must still be null in a
// session that has set none.
void TestHostRoutines::companyBelongsToTheSession()
{
    m_database->exec("BEGIN KELTA.PKG_KELTA.SET_EMPRESA(:empresa); END;", {{"empresa", 2.0}});
    QCOMPARE(m_database->value("select KELTA.PKG_KELTA.GET_EMPRESA e from dual").toDouble(), 2.0);

    const QString other = "other-session";
    HostDatabase::open(other, m_database->folder(), "OPERADOR");
    QSqlQuery query(QSqlDatabase::database(other));
    // This query goes straight to Qt's driver, so it uses the routine's name as registered in the
    // engine, with two underscores in place of each dot.
    QVERIFY(query.exec("select kelta__pkg_kelta__get_empresa()") && query.next());
    QVERIFY(query.value(0).isNull());
    // Lets go of the connection before it is removed; removeDatabase() must not be called while a
    // query still uses it.
    query = QSqlQuery();
    QSqlDatabase::database(other).close();
    QSqlDatabase::removeDatabase(other);
}

// The company is set inside the transaction, yet the rollback must not take it back: the session
// keeps it apart from the data that a transaction protects.
void TestHostRoutines::companySurvivesRollback()
{
    m_database->db().startTransaction();
    m_database->exec("BEGIN KELTA.PKG_KELTA.SET_EMPRESA(7); END;");
    m_database->db().rollback();
    QCOMPARE(m_database->value("select KELTA.PKG_KELTA.GET_EMPRESA from dual").toDouble(), 7.0);
}

void TestHostRoutines::rights_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("expected"); // insert, update, delete
    // A null is read as empty text, so null, 0, null becomes "\t0\t".
    QTest::newRow("operator: null and 0 allow") << "OPERADOR"
                                                << "\t0\t";
    QTest::newRow("read-only user") << "CONSULTA"
                                    << "1\t1\t1";
    // With no row for the user all three values are null, which means the same as allowed.
    QTest::newRow("unknown user: no row allows") << "VISITANTE"
                                                 << "\t\t";
}

void TestHostRoutines::rights()
{
    QFETCH(QString, user);
    QFETCH(QString, expected);
    const QString name = "rights-" + user;
    {
        HostDatabase::open(name, m_database->folder(), user);
        Database db;
        // Uses the connection just opened under this name, so the routines answer for the user
        // given to HostDatabase::open().
        db.adopt(name);
        Query query(db);
        query.setSql("select KELTA.PKG_KELTA.GET_NO_INSERT i, KELTA.PKG_KELTA.GET_NO_UPDATE u, "
                     "KELTA.PKG_KELTA.GET_NO_DELETE d from dual");
        query.open();
        QStringList values;
        for (const Field &field : query.fields())
            values.append(field.asString());
        QCOMPARE(values.join('\t'), expected);
    }
    // The block above has ended, so its query and Database no longer hold the connection and it
    // can be closed and removed.
    QSqlDatabase::database(name).close();
    QSqlDatabase::removeDatabase(name);
}

void TestHostRoutines::companyPermission_data()
{
    QTest::addColumn<double>("company");
    QTest::addColumn<int>("expected");
    QTest::newRow("granted") << 1.0 << 1;
    // Company 2 is granted to CONSULTA alone, so the answer depends on the session's user and not
    // just on the company being known.
    QTest::newRow("granted to another user only") << 2.0 << 0;
    QTest::newRow("unknown company") << 9.0 << 0;
}

void TestHostRoutines::companyPermission()
{
    QFETCH(double, company);
    QFETCH(int, expected);
    QCOMPARE(m_database->value("select KELTA.PERMISSAO_EMPRESA(:c) p from dual", {{"c", company}}).toInt(), expected);
}

void TestHostRoutines::errorMessage_data()
{
    QTest::addColumn<QString>("raw");
    QTest::addColumn<QString>("expected");
    // The registered message replaces the whole raw text, not just the fragment that matched.
    QTest::newRow("registered fragment") << "UNIQUE constraint failed: requisicao_produto_item.id_lote_entrada"
                                         << "Caixa já requisitada.";
    // Only the code and the colon are cut; the sentence raised by the application is already meant
    // for the user.
    QTest::newRow("application error loses its code") << "ORA-20001: Almoxarifado bloqueado."
                                                      << "Almoxarifado bloqueado.";
    // A text that matches nothing comes back as it was, so no error is lost for lack of a
    // registered message.
    QTest::newRow("anything else unchanged") << "no such table: x"
                                             << "no such table: x";
    QTest::newRow("module message unchanged") << "Sequence x não existe!"
                                              << "Sequence x não existe!";
}

void TestHostRoutines::errorMessage()
{
    QFETCH(QString, raw);
    QFETCH(QString, expected);
    QCOMPARE(m_database->value("select kelta.pkg_erro.mensagem_erro(:1) mensagem from dual", {{"1", raw}}).toString(),
             expected);
}

void TestHostRoutines::leafAccounts_data()
{
    QTest::addColumn<double>("account");
    QTest::addColumn<int>("hasChildren");
    // The argument is the account's code: 10 has child 11, and nothing names 11 as its parent.
    QTest::newRow("parent") << 10.0 << 1;
    QTest::newRow("leaf") << 11.0 << 0;
}

void TestHostRoutines::leafAccounts()
{
    QFETCH(double, account);
    QFETCH(int, hasChildren);
    QCOMPARE(
        m_database->value("select kelta_fis.pkg_conta_contabil.possui_filhos(:c) from dual", {{"c", account}}).toInt(),
        hasChildren);
}

void TestHostRoutines::averageCost_data()
{
    QTest::addColumn<QDateTime>("date");
    QTest::addColumn<double>("company");
    QTest::addColumn<double>("expected");
    // The date falls between the two changes, so the earlier cost, 2.5, still holds.
    QTest::newRow("latest before the date") << QDateTime(QDate(2026, 11, 20), QTime(9, 0)) << 1.0 << 2.5;
    // A cost holds from the first moment of its own day, so midnight of that day already gives
    // 3.0.
    QTest::newRow("on the day of a change") << QDateTime(QDate(2026, 12, 1), QTime(0, 0)) << 1.0 << 3.0;
    QTest::newRow("other company") << QDateTime(QDate(2026, 12, 10), QTime(0, 0)) << 2.0 << 9.0;
    QTest::newRow("before any cost") << QDateTime(QDate(2026, 1, 1), QTime(0, 0)) << 1.0 << 0.0;
}

void TestHostRoutines::averageCost()
{
    QFETCH(QDateTime, date);
    QFETCH(double, company);
    QFETCH(double, expected);
    const QVariant cost = m_database->value(
        "SELECT KELTA_MAT.CUSTO_MEDIO(:CODIGO_MATERIAL,:DATA_MOVIMENTO,:CODIGO_EMPRESA) \"CUSTO\" FROM DUAL",
        {{"CODIGO_MATERIAL", 5.0}, {"DATA_MOVIMENTO", date}, {"CODIGO_EMPRESA", company}});
    QCOMPARE(cost.toDouble(), expected);
}

void TestHostRoutines::productionOrderSituation_data()
{
    QTest::addColumn<double>("order");
    QTest::addColumn<QString>("started");
    QTest::addColumn<QString>("situation");
    // S replaces A because its history row has the later date; both situations count as started.
    QTest::newRow("latest history wins") << 100.0 << "Iniciada"
                                         << "S";
    QTest::newRow("finished") << 101.0 << "Iniciada"
                              << "F";
    // Without history there is no situation letter, and the null reads as empty text.
    QTest::newRow("never started") << 102.0 << "Não Iniciada"
                                   << "";
}

void TestHostRoutines::productionOrderSituation()
{
    QFETCH(double, order);
    QFETCH(QString, started);
    QFETCH(QString, situation);
    // One bound :id serves both calls, and the pair comes back as one row joined by a tab, such as
    // "Iniciada\tS".
    QCOMPARE(m_database->rows("select KELTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_TABELA_PCP(:id) s, "
                              "KELTA_PCP.PKG_HISTORICO_HORAS_TABELA_PCP.SITUACAO_HISTORICO(:id) h from dual",
                              {{"id", order}}),
             QStringList{started + '\t' + situation});
}

void TestHostRoutines::rolePassword_data()
{
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("configured password") << TestDatabase::rolePassword() << true;
    QTest::newRow("wrong password") << "SENHAERRADA" << false;
}

// The password is part of the statement's text, as Oracle's SET ROLE wants it. A refusal must
// carry ORA-01979, Oracle's code for a missing or invalid role password.
void TestHostRoutines::rolePassword()
{
    QFETCH(QString, password);
    QFETCH(bool, accepted);
    try {
        m_database->exec("SET ROLE KELTA_USER IDENTIFIED BY " + password);
        // Reached only when the role was granted, so it fails the rows whose password should have
        // been refused.
        QVERIFY(accepted);
    } catch (const DatabaseError &error) {
        QVERIFY2(!accepted, qPrintable(error.text()));
        QVERIFY(error.text().contains("ORA-01979"));
    }
}

// The stored password has spaces, a dash and single quotes, so only the form in double quotes can
// give it whole. The other rows give a part of it and must be refused, not matched up to the first
// space or dash.
void TestHostRoutines::rolePasswordIsCheckedWhole_data()
{
    QTest::addColumn<QString>("given");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("quoted whole") << "\"pass word-1 'x'\"" << true;
    QTest::newRow("first word only") << "pass" << false;
    QTest::newRow("unquoted with a dash") << "pass-word" << false;
    QTest::newRow("quoted first word only") << "\"pass\"" << false;
}

void TestHostRoutines::rolePasswordIsCheckedWhole()
{
    QFETCH(QString, given);
    QFETCH(bool, accepted);
    const QString salt = "SAL";
    // Puts a hash with a known salt in place of the configured one; the check must derive the same
    // hash from the password in the statement.
    m_database->exec("update kelta.role_senha set salt = :salt, senha_hash = :hash where role = 'KELTA_USER'",
                     {{"salt", salt}, {"hash", HostRoutines::passwordHash(salt, "pass word-1 'x'")}});
    try {
        m_database->exec("SET ROLE KELTA_USER IDENTIFIED BY " + given);
        QVERIFY(accepted);
    } catch (const DatabaseError &error) {
        QVERIFY2(!accepted, qPrintable(error.text()));
        QVERIFY(error.text().contains("ORA-01979"));
    }
}

void TestHostRoutines::rolePasswordIsStoredSlowlyDerived()
{
    const QString stored =
        m_database->value("select senha_hash from kelta.role_senha where role = 'KELTA_USER'").toString();
    // The text begins with the algorithm and the number of iterations, each closed by a dollar
    // sign, so a stored hash tells how it was made.
    QVERIFY2(stored.startsWith(QString("pbkdf2-sha256$%1$").arg(HostRoutines::passwordIterations)), qPrintable(stored));
    // A floor for the constant: lowering it to make logins faster fails here.
    QVERIFY(HostRoutines::passwordIterations >= 600000);
    QVERIFY(!stored.contains(TestDatabase::rolePassword()));
}

// A database keeps the hashes it was given: the derivation must give the same key for ever.
void TestHostRoutines::rolePasswordHashIsPbkdf2Sha256()
{
    // The text fixes the iterations and the encoding of letters outside ASCII along with the
    // algorithm. A change in any of them gives another key, and the hashes already stored would no
    // longer match.
    QCOMPARE(HostRoutines::passwordHash("c0ffee", "senha ção"),
             QString("pbkdf2-sha256$600000$8316e63d7c35b3d67b328fd124965de304c43f2e756a3c391b756cc4ea1e6499"));
}

// Both connections write a row with the same name, and one then deletes by a pattern that fits
// both. Only its own row may go: OPERADOR stays here and nothing is left there.
void TestHostRoutines::sessionRowsArePrivateToTheirConnection()
{
    const auto other = m_database->anotherTerminal();
    const QString write = "insert into kelta.kelta_session (name, c_value, n_value) values (:n, :v, 1)";
    m_database->exec(write, {{"n", "*BDE*USER NAME"}, {"v", "OPERADOR"}});
    other->exec(write, {{"n", "*BDE*USER NAME"}, {"v", "CONSULTA"}});
    other->exec("delete kelta.kelta_session where name like '*BDE*%'");
    QCOMPARE(m_database->rows("select c_value from kelta.kelta_session"), QStringList{"OPERADOR"});
    QCOMPARE(other->rows("select c_value from kelta.kelta_session"), QStringList{});
}

// SQLite would store most of these values as they are, so the refusal has to be added to it. An
// empty error means that the value must be accepted.
void TestHostRoutines::valuesOracleRefuses_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("error");
    QTest::newRow("text beyond the declared length") << "observacao" << QVariant(QString(1048576, u'x')) << "ORA-12899";
    // Exactly the declared length still fits; the limit refuses only what is longer.
    QTest::newRow("text at the declared length") << "observacao" << QVariant(QString(500, u'x')) << "";
    // The largest double is about 1.8e308, so this text is a well-formed number that no double can
    // hold. That gives an overflow error, not the one for an invalid number.
    QTest::newRow("number beyond any range") << "id_tabela_pcp" << QVariant("1e309") << "ORA-01426";
    QTest::newRow("NaN") << "id_tabela_pcp" << QVariant("NaN") << "ORA-01722";
    QTest::newRow("decimal comma") << "id_tabela_pcp" << QVariant("1,5") << "ORA-01722";
    QTest::newRow("hexadecimal") << "id_tabela_pcp" << QVariant("0x10") << "ORA-01722";
    // Text that is a plain number with a decimal point is converted, as Oracle does.
    QTest::newRow("number as text") << "id_tabela_pcp" << QVariant("12.5") << "";
    QTest::newRow("number") << "id_tabela_pcp" << QVariant(12.5) << "";
}

void TestHostRoutines::valuesOracleRefuses()
{
    QFETCH(QString, column);
    QFETCH(QVariant, value);
    QFETCH(QString, error);
    insertRequisition(1, 1, 1);
    // The column is written into the statement because a name cannot be bound; the value is bound,
    // so it arrives with the type given in the table.
    const QString update =
        QString("update kelta_ven.requisicao_produto set %1 = :v where id_requisicao_produto = 1").arg(column);
    try {
        m_database->exec(update, {{"v", value}});
        QVERIFY2(error.isEmpty(), "the value was stored");
    } catch (const DatabaseError &refusal) {
        QVERIFY2(!error.isEmpty(), qPrintable(refusal.text()));
        QVERIFY2(refusal.text().contains(error), qPrintable(refusal.text()));
        // The error names schema, table and column, so the user can be told which value was
        // refused.
        QVERIFY(refusal.text().contains("KELTA_VEN.REQUISICAO_PRODUTO." + column.toUpper()));
        // insertRequisition() leaves these columns null, so null here means that the refused value
        // was not stored.
        QVERIFY(m_database->value(QString("select %1 from kelta_ven.requisicao_produto").arg(column)).isNull());
    }
}

// Goes from the engine's text to the one shown to the user: a second terminal holds the write
// lock, the update here fails, and the routine turns that failure into advice to wait and save
// again.
void TestHostRoutines::lockedDatabaseSaysWhatToDo()
{
    // Uses the demo data because init() registers only the message about a box already requested.
    TestDatabase demo(TestDatabase::DemoData);
    const auto other = demo.anotherTerminal();
    other->db().startTransaction();
    // Sets the column to itself: no value changes, but the open transaction now holds the write
    // lock.
    other->exec("update kelta.config_kelta set utiliza_wf_producao = utiliza_wf_producao");
    QString engineText;
    try {
        demo.exec("update kelta.config_kelta set utiliza_wf_producao = utiliza_wf_producao");
    } catch (const DatabaseError &error) {
        engineText = error.text();
    }
    other->db().rollback();
    // Compared whole, because the translation below starts from this exact text.
    QCOMPARE(engineText, QString("database is locked"));
    const QString shown =
        demo.value("select kelta.pkg_erro.mensagem_erro(:e) from dual", {{"e", engineText}}).toString();
    QVERIFY2(shown.contains("Aguarde") && shown.contains("grave novamente"), qPrintable(shown));
}

// These are SQLite's own texts for four kinds of failure. They are given to the routine directly,
// so no disk has to fail for the test.
void TestHostRoutines::faultsOfTheDiskAreSaidInTheClerksWords_data()
{
    QTest::addColumn<QString>("engineText");
    QTest::addColumn<QString>("shown");
    QTest::newRow("full disk") << "database or disk is full"
                               << "O disco do banco de dados está cheio.";
    QTest::newRow("read-only disk or folder") << "attempt to write a readonly database"
                                              << "O banco de dados está protegido contra gravação";
    QTest::newRow("folder gone or not writable") << "unable to open database file"
                                                 << "Não foi possível abrir os arquivos do banco de dados";
    QTest::newRow("disk failing") << "disk I/O error"
                                  << "Erro de leitura ou gravação no disco";
}

void TestHostRoutines::faultsOfTheDiskAreSaidInTheClerksWords()
{
    QFETCH(QString, engineText);
    QFETCH(QString, shown);
    TestDatabase demo(TestDatabase::DemoData);
    const QString message =
        demo.value("select kelta.pkg_erro.mensagem_erro(:e) from dual", {{"e", engineText}}).toString();
    // Only the beginning is compared, so the advice after it can be reworded freely.
    QVERIFY2(message.startsWith(shown), qPrintable(message));
}

// A box can be on one item at most, but items without a box are not limited: a unique constraint
// lets nulls repeat. Items 1 to 3 are stored, and item 4 is refused for repeating box 500.
void TestHostRoutines::oneBoxOnOneItemOnly()
{
    insertRequisition(1, 1, 1);
    insertItem(1, 1, 500.0, QVariant());
    insertItem(2, 1, QVariant(), QVariant());
    insertItem(3, 1, QVariant(), QVariant());
    QVERIFY_THROWS_EXCEPTION(DatabaseError, insertItem(4, 1, 500.0, QVariant()));
    QCOMPARE(m_database->value("select count(*) from kelta_ven.requisicao_produto_item").toInt(), 3);
}

void TestHostRoutines::failedAccountingIsRecordedAndCleared()
{
    // Movement type 2 is the accounted one, so each item is accounted as it is inserted.
    insertRequisition(1, 2, 1);
    insertItem(1, 1, QVariant(), 3100.0); // a known account: accounted
    try {
        // No account has the number 4999, so the accounting fails and takes the insert with it:
        // only item 1 is counted below.
        insertItem(2, 1, QVariant(), 4999.0);
        QFAIL("an item without a known account must fail its on-line accounting");
    } catch (const DatabaseError &error) {
        QVERIFY2(error.text().contains("CTB_ONLINE"), qPrintable(error.text()));
    }
    QCOMPARE(m_database->value("select count(*) from kelta_ven.requisicao_produto_item").toInt(), 1);

    // The failed insert left no row behind, but the session still remembers why it failed. This
    // call writes that to the inconsistency table, where the key 2 is the refused item.
    m_database->exec("BEGIN  KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    QCOMPARE(m_database->rows("select codigo_empresa, chave, especie, documento, descricao_erro "
                              "from kelta_fis.inconsistencia_contabilizacao"),
             QStringList{"1\t2\tREQ\tDOC-1\tRequisição 1, item 2: conta 4999 sem conta contábil na empresa 1."});

    // Clears both places: the first call empties what the session remembers, and the delete
    // empties the table.
    m_database->exec("BEGIN  KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.zera_inconsistencia;  DELETE "
                     "KELTA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;");
    // Writing again must add nothing. Had only the table been emptied, this call would bring the
    // old failure back and the count would be 1.
    m_database->exec("BEGIN  KELTA_FIS.PKG_INCONSISTENCIA_CONTABIL.grava_inconsistencia;END;");
    QCOMPARE(m_database->value("select count(*) from kelta_fis.inconsistencia_contabilizacao").toInt(), 0);
}

QTEST_GUILESS_MAIN(TestHostRoutines)
#include "tst_hostroutines.moc"
