// The box number read out of a label by the plant's registered layouts, without a window.

#include "requisition/BarcodeLayouts.h"

#include "RequisitionScreens.h"
#include "TestDatabase.h"

#include <QtTest>

// Runs label texts through BarcodeLayouts on the demo database and compares the box number and the
// refusal text it returns. A label that is read gives a box and an empty refusal, and a refused
// one gives the reverse. Each data row opens its own database, because the layouts come from its
// tables.
class TestBarcodeLayouts : public QObject
{
    Q_OBJECT

private slots:
    void boxNumber_data();
    void boxNumber();
    void unreadableLayoutsRefuseTheLabel();
};

void TestBarcodeLayouts::boxNumber_data()
{
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("factoryPrinted");
    QTest::addColumn<QString>("box");
    QTest::addColumn<QString>("refusal");
    // The parts are 14, 6, 6, 10, 2 and 6 characters long, 44 in all. The box is the fourth part,
    // at positions 27 to 36.
    const QString exportLabel = "07891234567890" + QString("012500") + "010125" + "1000000021" + "01" + "311225";
    QTest::newRow("30 positions") << boxLabel("1000000020") << false << "1000000020"
                                  << "";
    QTest::newRow("blanks around") << "  " + boxLabel("1000000020") + " " << false << "1000000020"
                                   << "";
    QTest::newRow("44 positions") << exportLabel << false << "1000000021"
                                  << "";
    // For factory-printed labels the two-digit factory code follows the box number, giving twelve
    // digits.
    QTest::newRow("factory code") << boxLabel("1000000020") << true << "100000002001"
                                  << "";
    QTest::newRow("length not registered") << "1234567890123" << false << ""
                                           << "Tamanho(13) do Código de Barras não cadastrado!";
    // These 12 characters get a different refusal from an unknown length: a layout exists, but its
    // box field ends beyond the label.
    QTest::newRow("box past the end") << "200412345678" << false << ""
                                      << "Código de Barras Inválido!";
    // Blanks are trimmed before the length is taken, so it reports 0 and not 3.
    QTest::newRow("empty") << "   " << false << ""
                           << "Tamanho(0) do Código de Barras não cadastrado!";
}

void TestBarcodeLayouts::boxNumber()
{
    QFETCH(QString, label);
    QFETCH(bool, factoryPrinted);
    QFETCH(QString, box);
    QFETCH(QString, refusal);
    TestDatabase database(TestDatabase::DemoData);
    const BarcodeLayouts::BoxNumber read = BarcodeLayouts(database.db()).boxNumber(label, factoryPrinted);
    QCOMPARE(read.box, box);
    QCOMPARE(read.refusal, refusal);
}

// Layouts that cannot be read leave the label unread, with the message of a length that has none.
void TestBarcodeLayouts::unreadableLayoutsRefuseTheLabel()
{
    TestDatabase database(TestDatabase::DemoData);
    // Dropping the table makes the layout query fail, and the caller must get a refusal instead of
    // an exception.
    database.dropTable("kelta_pcp.item_parametro_codigo_barras");
    const BarcodeLayouts::BoxNumber read = BarcodeLayouts(database.db()).boxNumber(boxLabel("1000000020"), false);
    QCOMPARE(read.box, QString());
    QCOMPARE(read.refusal, QString("Tamanho(30) do Código de Barras não cadastrado!"));
}

QTEST_MAIN(TestBarcodeLayouts)
#include "tst_barcodelayouts.moc"
