// Labels read without a window: the box number out of a label by the plant's registered
// layouts, and the checks a scanned leftover box passes before it may leave.

#include "requisition/BarcodeLayouts.h"
#include "requisition/BoxLookup.h"
#include "requisition/LeftoverScan.h"

#include "RequisitionScreens.h"
#include "TestDatabase.h"

#include <QtTest>

// Runs label texts and box numbers against the demo database and compares the answers, with no
// window opened. The slots ending in _data feed rows to the slot of the same name, and each row
// builds its own TestDatabase. The label tests go through BarcodeLayouts::boxNumber(), which
// answers with a box or a refusal. The leftover test first loads requisition 1005, then calls
// LeftoverScan's lookUp() and refusal() in that order.
class TestLabelReading : public QObject
{
    Q_OBJECT

private slots:
    void boxNumber_data();
    void boxNumber();
    void unreadableLayoutsRefuseTheLabel();
    void leftoverChecks_data();
    void leftoverChecks();
};

void TestLabelReading::boxNumber_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("factoryPrinted");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("refusal");
    // The parts are 14, 6, 6, 10, 2 and 6 characters long, 44 in all, so the box number 1000000021
    // fills positions 27 to 36. The QString in second place makes each + a string concatenation;
    // two bare literals cannot be added.
    const QString exportLabel = "07891234567890" + QString("012500") + "010125" + "1000000021" + "01" + "311225";
    QTest::newRow("30 positions") << boxLabel("1000000020") << false << "1000000020"
                                  << "";
    QTest::newRow("blanks around") << "  " + boxLabel("1000000020") + " " << false << "1000000020"
                                   << "";
    QTest::newRow("44 positions") << exportLabel << false << "1000000021"
                                  << "";
    // The same label as in the first row, but the factory flag makes the answer two characters
    // longer: 100000002001 instead of 1000000020.
    QTest::newRow("factory code") << boxLabel("1000000020") << true << "100000002001"
                                  << "";
    QTest::newRow("length not registered") << "1234567890123" << false << ""
                                           << "Tamanho(13) do Código de Barras não cadastrado!";
    // Twelve characters get another message than the thirteen of the row above: the length has a
    // layout, but the label ends before the box does.
    QTest::newRow("box past the end") << "200412345678" << false << ""
                                      << "Código de Barras Inválido!";
    // Three blanks are reported as length 0, so the length is counted after trimming.
    QTest::newRow("empty") << "   " << false << ""
                           << "Tamanho(0) do Código de Barras não cadastrado!";
}

void TestLabelReading::boxNumber()
{
    QFETCH(QString, label);
    QFETCH(bool, factoryPrinted);
    QFETCH(QString, box);
    QFETCH(QString, refusal);
    TestDatabase database(TestDatabase::DemoData);
    const BarcodeLayouts::BoxNumber read = BarcodeLayouts(database.db()).boxNumber(label, factoryPrinted);
    // Each row expects either a box or a refusal and leaves the other empty; QString compares null
    // and empty as equal.
    QCOMPARE(read.box, box);
    QCOMPARE(read.refusal, refusal);
}

// Layouts that cannot be read leave the label unread, with the message of a length that has none.
void TestLabelReading::unreadableLayoutsRefuseTheLabel()
{
    TestDatabase database(TestDatabase::DemoData);
    // Dropped before BarcodeLayouts is constructed, so the test holds whether the layouts are read
    // in the constructor or in boxNumber().
    database.dropTable("kelta_pcp.item_parametro_codigo_barras");
    const BarcodeLayouts::BoxNumber read = BarcodeLayouts(database.db()).boxNumber(boxLabel("1000000020"), false);
    QCOMPARE(read.box, QString());
    QCOMPARE(read.refusal, QString("Tamanho(30) do Código de Barras não cadastrado!"));
}

void TestLabelReading::leftoverChecks_data()
{
    QTest::addColumn<QString>("box");
    QTest::addColumn<bool>("productInOrder");
    QTest::addColumn<QString>("refusalStart");
    QTest::addColumn<bool>("error");
    QTest::newRow("may leave") << "1000000020" << true << "" << false;
    QTest::newRow("not produced") << "9999999999" << true << "Operação não Permitida! Caixa \"9999999999\" não foi"
                                  << false;
    QTest::newRow("not a number") << "ABCDEFGHIJ" << true << "Operação não Permitida! Caixa \"ABCDEFGHIJ\" não foi"
                                  << false;
    QTest::newRow("cancelled") << "1000000006" << true << "Operação não Permitida! Caixa \"1000000006\" esta Cancelada"
                               << false;
    QTest::newRow("shipped") << "1000000005" << true << "Operação não Permitida! Caixa \"1000000005\" esta Expedida"
                             << false;
    QTest::newRow("blocked") << "1000000009" << true << "Operação não permitida! Esse produto foi bloqueado" << false;
    // Here the box number stands without quotes, which tells this refusal from the "not produced"
    // one, whose text also goes on with "não foi".
    QTest::newRow("not a leftover lot") << "1000000022" << true << "Operação não Permitida! Caixa 1000000022 não foi"
                                        << false;
    // Same box as in "may leave"; only the callback's answer differs, so the refusal comes from
    // that answer alone.
    QTest::newRow("product not of the order") << "1000000020" << false << "Operação não Permitida! O produto" << false;
    QTest::newRow("another warehouse") << "1000000046" << true << "Esta Etiqueta Encontra-se no Almoxarifado" << false;
    QTest::newRow("produced after the movement")
        << "1000000047" << true << "Operação não permitida! A caixa 1000000047" << true;
    QTest::newRow("return still open") << "1000000048" << true << "Operação não permitida! Esta etiqueta é de origem"
                                       << true;
}

// Requisition 1005 (leftovers) as the checks see it.
void TestLabelReading::leftoverChecks()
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
    // Stops the test before first() is called on an empty list, which the inner join gives if the
    // requisition or its warehouse is absent.
    QCOMPARE(requisition.size(), 1);
    const QStringList columns = requisition.first().split('\t');
    const LeftoverScan::Requisition into{
        database.value("select data_movimento from kelta_ven.requisicao_produto where id_requisicao_produto = 1005"),
        columns[0].toDouble(), columns[1].toDouble(), columns[2]};
    BoxLookup boxLookup(database.db());
    LeftoverScan scan(database.db(), boxLookup);
    // lookUp() must come first: refusal() is then asked about the same box on the same scan
    // object.
    scan.lookUp(box, into);
    const auto refusal = scan.refusal(box, into, [&](const QVariant &) { return productInOrder; });
    QCOMPARE(refusal.has_value(), !refusalStart.isEmpty());
    // A box that may leave has no message or severity to compare, and an empty optional must not
    // be dereferenced.
    if (!refusal)
        return;
    QVERIFY2(refusal->message.startsWith(refusalStart), qPrintable(refusal->message));
    QCOMPARE(refusal->severity == LeftoverScan::Refusal::Severity::Error, error);
}

QTEST_MAIN(TestLabelReading)
#include "tst_labelreading.moc"
