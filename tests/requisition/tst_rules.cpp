// The requisition's rules without a window: the box number out of a label by the plant's
// registered layouts, the checks a scanned leftover box passes before it may leave, the
// checks of a header before it is saved, and a batch's store.

#include "platform/db/Dataset.h"
#include "platform/ui/Abort.h"
#include "requisition/BarcodeLayouts.h"
#include "requisition/BatchStore.h"
#include "requisition/BoxLookup.h"
#include "requisition/HeaderChecks.h"
#include "requisition/ItemGate.h"
#include "requisition/LeftoverScan.h"

#include "ModuleFixture.h"
#include "RequisitionScreens.h"
#include "TestDatabase.h"

#include <QtTest>

// The "field" column of headerChecks_data() is stored and fetched by its meta-type, so the enum is
// declared to Qt here, at global scope and ahead of the first addColumn<Field>.
Q_DECLARE_METATYPE(HeaderChecks::Refusal::Field)

class TestRules : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs each slot with the one of the same name plus _data and runs it once per row. A
    // slot without such a partner runs once.
    void boxNumber_data();
    void boxNumber();
    void unreadableLayoutsRefuseTheLabel();
    void leftoverChecks_data();
    void leftoverChecks();
    void headerChecks_data();
    void headerChecks();
    void headerApprovedWhereTheTypeNeedsNone();
    void batchStore_data();
    void batchStore();
};

void TestRules::boxNumber_data()
{
    // "box" and "refusal" exclude each other: a label that is read leaves the refusal empty, and a
    // refused one leaves the box empty.
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("factoryPrinted");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("refusal");
    // The pieces are 14, 6, 6, 10, 2 and 6 characters long, 44 in all, so the box number starts
    // after the first 26. The QString in the second piece makes the + a string concatenation,
    // which two bare literals do not have.
    const QString exportLabel = "07891234567890" + QString("012500") + "010125" + "1000000021" + "01" + "311225";
    QTest::newRow("30 positions") << boxLabel("1000000020") << false << "1000000020"
                                  << "";
    // Three blanks more would make 33 positions, so the label must be trimmed before its length
    // picks the layout. The "empty" row shows the same: three blanks are counted as length 0.
    QTest::newRow("blanks around") << "  " + boxLabel("1000000020") + " " << false << "1000000020"
                                   << "";
    QTest::newRow("44 positions") << exportLabel << false << "1000000021"
                                  << "";
    // The label of the first row with the factory flag on: the result is twelve digits, the box's
    // ten followed by 01.
    QTest::newRow("factory code") << boxLabel("1000000020") << true << "100000002001"
                                  << "";
    QTest::newRow("length not registered") << "1234567890123" << false << ""
                                           << "Tamanho(13) do Código de Barras não cadastrado!";
    // These 12 characters get another message than an unregistered length: a layout is found, but
    // the box position it gives does not fit into the label.
    QTest::newRow("box past the end") << "200412345678" << false << ""
                                      << "Código de Barras Inválido!";
    QTest::newRow("empty") << "   " << false << ""
                           << "Tamanho(0) do Código de Barras não cadastrado!";
}

void TestRules::boxNumber()
{
    QFETCH(QString, label);
    QFETCH(bool, factoryPrinted);
    QFETCH(QString, box);
    QFETCH(QString, refusal);
    // Every row opens demo data of its own, so no row depends on the one before it.
    TestDatabase database(TestDatabase::DemoData);
    const BarcodeLayouts::BoxNumber read = BarcodeLayouts(database.db()).boxNumber(label, factoryPrinted);
    // Both members are compared on every row, so a refusal that still hands out a box number fails
    // too.
    QCOMPARE(read.box, box);
    QCOMPARE(read.refusal, refusal);
}

// Layouts that cannot be read leave the label unread, with the message of a length that has none.
void TestRules::unreadableLayoutsRefuseTheLabel()
{
    TestDatabase database(TestDatabase::DemoData);
    // The 30-position label below is read without trouble in boxNumber_data(); the dropped table
    // is the only difference. The failed query has to come back as a refusal, since an exception
    // leaving boxNumber() would fail the test.
    database.dropTable("kelta_pcp.item_parametro_codigo_barras");
    const BarcodeLayouts::BoxNumber read = BarcodeLayouts(database.db()).boxNumber(boxLabel("1000000020"), false);
    QCOMPARE(read.box, QString());
    QCOMPARE(read.refusal, QString("Tamanho(30) do Código de Barras não cadastrado!"));
}

void TestRules::leftoverChecks_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("productInOrder");
    // An empty start means the box may leave. Otherwise only the beginning of the message is
    // given, and "error" tells whether its severity is Error.
    QTest::addColumn<QString>("refusalStart");
    QTest::addColumn<bool>("error");
    QTest::newRow("may leave") << "1000000020" << true << "" << false;
    QTest::newRow("not produced") << "9999999999" << true << "Operação não Permitida! Caixa \"9999999999\" não foi"
                                  << false;
    // Text that is no number gets the same answer as an unknown box, so it must not end in a
    // conversion or database error.
    QTest::newRow("not a number") << "ABCDEFGHIJ" << true << "Operação não Permitida! Caixa \"ABCDEFGHIJ\" não foi"
                                  << false;
    QTest::newRow("cancelled") << "1000000006" << true << "Operação não Permitida! Caixa \"1000000006\" esta Cancelada"
                               << false;
    QTest::newRow("shipped") << "1000000005" << true << "Operação não Permitida! Caixa \"1000000005\" esta Expedida"
                             << false;
    QTest::newRow("blocked") << "1000000009" << true << "Operação não permitida! Esse produto foi bloqueado" << false;
    QTest::newRow("not a leftover lot") << "1000000022" << true << "Operação não Permitida! Caixa 1000000022 não foi"
                                        << false;
    // The same box as in "may leave": only the answer about the product differs, so the refusal
    // comes from that answer alone.
    QTest::newRow("product not of the order") << "1000000020" << false << "Operação não Permitida! O produto" << false;
    QTest::newRow("another warehouse") << "1000000046" << true << "Esta Etiqueta Encontra-se no Almoxarifado" << false;
    // This row and the next are the ones refused with severity Error; the refusals above carry a
    // lesser one.
    QTest::newRow("produced after the movement")
        << "1000000047" << true << "Operação não permitida! A caixa 1000000047" << true;
    QTest::newRow("return still open") << "1000000048" << true << "Operação não permitida! Esta etiqueta é de origem"
                                       << true;
}

// Requisition 1005 (leftovers) as the checks see it.
void TestRules::leftoverChecks()
{
    QFETCH(QString, box);
    QFETCH(bool, productInOrder);
    QFETCH(QString, refusalStart);
    QFETCH(bool, error);
    TestDatabase database(TestDatabase::DemoData);
    const QStringList requisition =
        database.rows("select r.codigo_empresa, r.codigo_almoxarifado, a.nome from kelta_ven.requisicao_produto r "
                      "join kelta_mat.almoxarifado a on a.codigo_almoxarifado = r.codigo_almoxarifado "
                      "where r.id_requisicao_produto = 1005");
    // A failed QCOMPARE leaves the function, so first() below is not reached on an empty list.
    QCOMPARE(requisition.size(), 1);
    const QStringList columns = requisition.first().split('\t');
    // rows() joins its columns with tabs, which suits the two codes and the name. The date is read
    // by itself through value() instead of being cut out of that text.
    const LeftoverScan::Requisition into{
        database.value("select data_movimento from kelta_ven.requisicao_produto where id_requisicao_produto = 1005"),
        columns[0].toDouble(), columns[1].toDouble(), columns[2]};
    BoxLookup boxLookup(database.db());
    LeftoverScan scan(database.db(), boxLookup);
    // The look-up comes before the verdict and gets the same box and requisition that refusal() is
    // then asked about.
    scan.lookUp(box, into);
    // The callback ignores the product it is given and returns the row's answer, so the check
    // needs no window and no list of the order's products.
    const auto refusal = scan.refusal(box, into, [&](const QVariant &) { return productInOrder; });
    // This catches a missing refusal as well as an unexpected one. Past it, an absent refusal is
    // the expected result and the test may end early.
    QCOMPARE(refusal.has_value(), !refusalStart.isEmpty());
    if (!refusal)
        return;
    QVERIFY2(refusal->message.startsWith(refusalStart), qPrintable(refusal->message));
    QCOMPARE(refusal->severity == LeftoverScan::Refusal::Severity::Error, error);
}

void TestRules::headerChecks_data()
{
    using Field = HeaderChecks::Refusal::Field;
    // The rows write 1003.0 and not 1003 because Qt Test wants each value in exactly its column's
    // type and does not turn an int into a double.
    QTest::addColumn<double>("requisition");
    QTest::addColumn<QString>("typedType");
    // The column of the header to alter before the check; empty leaves the header as stored.
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<Field>("field");
    QTest::addColumn<bool>("asDialog");
    QTest::newRow("may be saved") << 1003.0 << "502"
                                  << ""
                                  << "" << Field::None << false;
    // The header itself is unchanged here: the blank typed text alone brings the refusal, and a
    // single space counts as nothing typed.
    QTest::newRow("no movement type") << 1003.0 << " "
                                      << ""
                                      << "O Tipo de Movimentação deve ser Informado!" << Field::MovementType << false;
    QTest::newRow("no warehouse") << 1003.0 << "502"
                                  << "CODIGO_ALMOXARIFADO"
                                  << "O Almoxarifado deve ser Informado!" << Field::Warehouse << false;
    // Requisition 1005 is used because its type is one for leftovers, which makes the production
    // order compulsory. It is the one row whose refusal is to be shown as a dialog.
    QTest::newRow("leftovers without a production order")
        << 1005.0 << "503"
        << "ID_TABELA_PCP"
        << "É Necessário Informar a Ordem de Produção!" << Field::None << true;
    QTest::newRow("no kind of movement")
        << 1003.0 << "502"
        << "ESPECIE"
        << "A Espécie de Movimentação deve ser informada no Cadastro de Tipo de Movimentação!" << Field::None << false;
    QTest::newRow("too far ahead") << 1003.0 << "502"
                                   << "DATA_MOVIMENTO"
                                   << "A Data do Movimento não pode ultrapassar a quantidade de dias futuros! "
                                      "(parâmetros materiais)"
                                   << Field::MovementDate << false;
}

// The header of a demo requisition with one column changed: cleared, or the date ten years on.
void TestRules::headerChecks()
{
    using Field = HeaderChecks::Refusal::Field;
    QFETCH(double, requisition);
    QFETCH(QString, typedType);
    QFETCH(QString, change);
    QFETCH(QString, refusal);
    QFETCH(Field, field);
    QFETCH(bool, asDialog);
    TestDatabase database(TestDatabase::DemoData);
    Dataset header(database.db());
    header.setSql({"select r.codigo_almoxarifado, r.id_tabela_pcp, t.sobra_producao, r.especie, r.data_movimento,",
                   "r.codigo_empresa, r.data_aprovacao, r.usuario_aprovacao from kelta_ven.requisicao_produto r",
                   "join kelta_mat.tipo_movimentacao t on t.codigo_tipo_movimentacao = r.codigo_tipo_movimentacao",
                   "where r.id_requisicao_produto = :id"});
    header.setParam("id", requisition);
    header.open();
    // setValue() needs the row in edit mode. Nothing is posted afterwards, so the change stays in
    // the dataset and the check must judge the values held there, not the stored ones.
    header.edit();
    // The date is moved ahead instead of cleared, as its row tests the limit on future days; the
    // other columns named in the rows become null.
    if (change == "DATA_MOVIMENTO")
        header.setValue(change, QDateTime::currentDateTime().addYears(10));
    else if (!change.isEmpty())
        header.setValue(change, QVariant());
    // The typed movement type is passed beside the header, since what the clerk typed may differ
    // from what the row holds.
    const auto refused = HeaderChecks(database.db()).refusal(header, typedType);
    QCOMPARE(refused.has_value(), !refusal.isEmpty());
    if (!refused)
        return;
    QCOMPARE(refused->message, refusal);
    QCOMPARE(refused->field, field);
    QCOMPARE(refused->asDialog, asDialog);
}

// A header whose movement type needs no approval is stamped approved by the session's user.
void TestRules::headerApprovedWhereTheTypeNeedsNone()
{
    TestDatabase database(TestDatabase::DemoData);
    Dataset header(database.db());
    // The constant 0 takes the place of the joined sobra_producao, so the header counts as no
    // leftover and is not asked for a production order.
    header.setSql({"select r.codigo_almoxarifado, r.id_tabela_pcp, 0 sobra_producao, r.especie, r.data_movimento,",
                   "r.codigo_empresa, r.data_aprovacao, r.usuario_aprovacao from kelta_ven.requisicao_produto r",
                   "where r.id_requisicao_produto = 1002"});
    header.open();
    // The check writes the approval into the header itself, so the row must be in edit mode before
    // refusal() is called.
    header.edit();
    HeaderChecks checks(database.db());
    // Type 502 goes first: it passes and must leave the approval empty. Type 501 is then tried on
    // the same row, so the stamp found afterwards can only come from that second call. In the
    // other order the null check would fail.
    QVERIFY(!checks.refusal(header, "502"));
    QVERIFY(header.field("USUARIO_APROVACAO").isNull());
    QVERIFY(!checks.refusal(header, "501"));
    QCOMPARE(header.field("USUARIO_APROVACAO").asString(), QString("OPERADOR"));
    QVERIFY(!header.field("DATA_APROVACAO").isNull());
}

void TestRules::batchStore_data()
{
    // "before" is a statement run ahead of the store, and "refusal" a piece of the expected
    // message, not necessarily its start.
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("refusal");
    QTest::newRow("both stored") << ""
                                 << "";
    // The first box, 16, is still free. Refusing 27 must therefore leave 16 unstored as well,
    // which the count of 0 in batchStore() proves.
    QTest::newRow("second box shipped meanwhile")
        << "update kelta_pcp.lote_entrada set expedido = 1 where id_lote_entrada = 27"
        << "Nenhuma caixa foi requisitada: a caixa 1000000027 foi expedida depois da consulta.";
    QTest::newRow("requisition closed meanwhile")
        << "update kelta_ven.requisicao_produto set situacao = 'F' where id_requisicao_produto = 1006"
        << "já foi Fechada";
}

// Boxes 1000000016 and 1000000027 of product 2002 into requisition 1006: both or none.
void TestRules::batchStore()
{
    QFETCH(QString, before);
    QFETCH(QString, refusal);
    // The item numbers are drawn on the data module's connection.
    ModuleFixture database(TestDatabase::DemoData);
    // The change reaches only the database. The boxes below still carry the values from before it,
    // so the store has to read the rows again to notice.
    if (!before.isEmpty())
        database.exec(before);
    ItemGate gate(moduleDatabase());
    BatchStore store(moduleDatabase(), gate);
    // The first number is the id_lote_entrada that the count below looks for; the third is the box
    // number shown in messages.
    const QList<BatchStore::Box> boxes{{16, 12, "1000000016", "KG", 2002, 21.8, 1},
                                       {27, 12, "1000000027", "KG", 2002, 20, 1}};
    const BatchStore::Charge charge{1006, QDateTime::currentDateTime(), 1, QVariant(), QVariant(), "OPERADOR"};
    int itemsWritten = 0;
    QString refused;
    try {
        // The callback is expected once per item written, so two boxes must bring the counter to
        // 2.
        store.store(boxes, charge, [&] { ++itemsWritten; });
    } catch (const Refusal &refusal) {
        // Inside the handler "refusal" is the exception and hides the expected text of the same
        // name; the message is copied out so that the two can be compared afterwards.
        refused = refusal.message.text;
    }
    // A box counts as stored once its own row points to a requisition item, so this checks the
    // mark on the box and not just the item.
    const int stored = database
                           .value("select count(*) from kelta_pcp.lote_entrada where id_lote_entrada in (16, 27) "
                                  "and id_requisicao_produto_item is not null")
                           .toInt();
    // Every text contains the empty string, so the first half alone would let an unexpected
    // refusal pass on the "both stored" row. The second half demands that both are empty or
    // neither is.
    QVERIFY2(refused.contains(refusal) && refused.isEmpty() == refusal.isEmpty(), qPrintable(refused));
    QCOMPARE(stored, refusal.isEmpty() ? 2 : 0);
    // The counter is checked only for a store that went through; after a refusal the rows in the
    // database decide.
    if (refusal.isEmpty())
        QCOMPARE(itemsWritten, 2);
}

// The .moc include below is needed because the Q_OBJECT class is declared in this source file and
// not in a header.
QTEST_MAIN(TestRules)
#include "tst_rules.moc"
