// Pallet reading in the item window: every box of a pallet becomes an item in one action,
// all of them or none.

#include "framework/C_PesquisaGlobal5.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/DatasetModel.h"
#include "platform/ui/NumEdit.h"
#include "requisition/PalletPanel.h"
#include "requisition/U_RequisicaoProdutoDetalhe.h"
#include "requisition/U_RequisicaoProdutoItem.h"

#include "RequisitionScreens.h"
#include "UserActions.h"
#include "WindowFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QToolButton>
#include <QtTest>

// What the clerk types into the pallet panel; a null unit keeps what the panel shows.
namespace {
// Closing message of a pallet that could not be stored. The rows below expect it after the
// specific reason; those for a missing cost object, a missing unit or an unknown pallet list just
// their own message.
const QString problemas = QStringLiteral("Problemas ao Gravar caixas do Pallet ...");
}

// Drives the item window of requisition 1002 with key presses and mouse clicks, then compares the
// message boxes, the error window and the stored rows. For each test row init() builds a new
// fixture on the demo data and cleanup() takes it down again. Most tests go through
// inPalletReading(), which opens a new item and switches it to pallet reading, or through
// readAndSave(), which also fills the panel and presses Ctrl+S. Messages are collected by the
// fixture while the window is open, so they can be compared after it has closed.
class TestPalletReading : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void palletWritten_data();
    void palletWritten();
    void itemValues_data();
    void itemValues();
    void boxTakenByAnotherTerminalStoresNothing();
    void boxesProducedAfterTheMovementStoreNothing();
    void aFullDiskReachesTheErrorWindow();
    void storedItemOpenedAfterAPalletKeepsItsValues();
    void costObjectStillBeingTypedIsChecked();
    void novoKeepsTheChargeForTheNextPallet();
    void closingAPalletReadingAsksNothing();
    void switchingBackShowsTheItemFields();
    void lookupsOfThePanel_data();
    void lookupsOfThePanel();

private:
    // Opens requisition 1002's item window in pallet reading and runs `act` in it.
    void inPalletReading(const std::function<void(TF_RequisicaoProdutoItem *, PalletPanel *)> &act);
    void readAndSave(const PalletInput &input);
    // Finds the items through the lot each one points to, whatever requisition they belong to. An
    // item that another terminal stored under requisition 1003 therefore counts too, which
    // boxTakenByAnotherTerminalStoresNothing() relies on.
    int itemsOnPallet(int pallet)
    {
        return m_fixture
            ->value("select count(*) from kelta_ven.requisicao_produto_item i join kelta_pcp.lote_entrada l "
                    "on l.id_lote_entrada = i.id_lote_entrada where l.id_pallet = :pallet",
                    {{"pallet", pallet}})
            .toInt();
    }

    // Held by pointer so that init() can replace it for each row, while m_screens lives as long as
    // the test object.
    std::unique_ptr<WindowFixture> m_fixture;
    RequisitionScreens m_screens;
};

// Qt Test calls this before each test function and again for each of its data rows, so no row sees
// items stored by an earlier one. The date of requisition 1002 matters because boxes produced
// after the movement are refused.
void TestPalletReading::init()
{
    m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData);
    dateToday(*m_fixture, 1002);
}

void TestPalletReading::cleanup()
{
    // The list is closed while the fixture still exists; the reset afterwards takes away the
    // database and the collected messages. Qt Test runs this after a failed row as well.
    m_screens.closeList();
    m_fixture.reset();
}

void TestPalletReading::inPalletReading(const std::function<void(TF_RequisicaoProdutoItem *, PalletPanel *)> &act)
{
    m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
        // Space toggles a check box only when it receives the key, so the focus is set first and
        // the switch happens as it would for a clerk at the keyboard.
        item->cbPallet->setFocus();
        QTest::keyClick(item->cbPallet, Qt::Key_Space);
        // A failure here returns from the lambda alone: `act` is not run and the test is marked
        // failed, but the calling test goes on with the checks after inPalletReading().
        QVERIFY(item->pnlDadosPallet->isVisible());
        act(item, item->pnlDadosPallet);
    });
}

void TestPalletReading::readAndSave(const PalletInput &input)
{
    inPalletReading([&](TF_RequisicaoProdutoItem *item, PalletPanel *panel) {
        typePallet(panel, input);
        // The shortcut goes to the window while the focus may still be in a panel field, so saving
        // also has to deal with an edit that was not left yet.
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
    });
}

void TestPalletReading::palletWritten_data()
{
    QTest::addColumn<PalletInput>("input");
    // The number to count items by is kept apart from the typed code, because the two can differ:
    // "P12346" is typed for pallet 12346, and the unknown pallet 99999 is checked against 12345.
    QTest::addColumn<int>("pallet");
    QTest::addColumn<int>("items");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("error");

    QTest::newRow("one product, its number typed")
        << PalletInput{"12345", "310201", "110", QString()} << 12345 << 3 << QStringList() << QString();
    QTest::newRow("mixed, read with its prefix")
        << PalletInput{"P12346", "310201", "110", "KG"} << 12346 << 3 << QStringList() << QString();
    // The count of 0 shows that a single box in the wrong warehouse is enough to keep the whole
    // pallet out.
    QTest::newRow("a box in another warehouse")
        << PalletInput{"12347", "310201", "110", QString()} << 12347 << 0
        << QStringList{"O pallet informado contém caixas que não pertencem ao almoxarifado informado na Requisição de "
                       "Produtos.",
                       problemas}
        << QString();
    QTest::newRow("no box on it") << PalletInput{"12348", "310201", "110", QString()} << 12348 << 0
                                  << QStringList{"Nenhuma caixa encontrada para o Pallet informado !", problemas}
                                  << QString();
    QTest::newRow("a blocked box")
        << PalletInput{"12349", "310201", "110", QString()} << 12349 << 0
        << QStringList{"Operação não permitida! Existem etiquetas bloqueadas pelo Setor: 2-SIF - INSPECAO FEDERAL! "
                       "Pelo motivo: 3-AGUARDANDO ANALISE LABORATORIAL dentro deste Pallet! Verifique!",
                       problemas}
        << QString();
    // Two nearly identical account messages are expected in a row, the first ending its opening
    // clause in "do pallet", the second in "deste pallet"; both must come before the closing
    // message.
    QTest::newRow("account not on the product's consumption tab")
        << PalletInput{"12345", "320101", "110", QString()} << 12345 << 0
        << QStringList{"Conta contábil não cadastrada na aba consumo do grupo de família do material do produto do "
                       "pallet OU conta não visível no módulo financeiro OU conta não é do último nível OU conta não "
                       "está ativa, por favor, verifique !",
                       "Conta contábil não cadastrada na aba consumo do grupo de família do material do produto deste "
                       "pallet OU conta não visível no módulo financeiro OU conta não é do último nível OU conta não "
                       "está ativa, por favor, verifique !",
                       problemas}
        << QString();
    QTest::newRow("cost object not granted to the user")
        << PalletInput{"12345", "310201", "140", QString()} << 12345 << 0
        << QStringList{"Objeto custo não permitido pro usuário OU objeto custo não permitido pra conta informada OU "
                       "objeto custo não está ativo, por favor, verifique !",
                       problemas}
        << QString();
    QTest::newRow("no cost object") << PalletInput{"12345", "310201", "", QString()} << 12345 << 0
                                    << QStringList{"Informe o \"Objeto de Custo\" para poder continuar !"} << QString();
    // The unit is an empty string here, not a null QString: null would leave the panel's own unit
    // in place, while this one empties the field.
    QTest::newRow("no unit") << PalletInput{"12346", "310201", "110", ""} << 12346 << 0
                             << QStringList{"Informe a \"Unidade\" para poder continuar !"} << QString();
    QTest::newRow("unknown pallet") << PalletInput{"99999", "310201", "110", "KG"} << 12345 << 0
                                    << QStringList{"Pallet não encontrado !"} << QString();
}

void TestPalletReading::palletWritten()
{
    QFETCH(PalletInput, input);
    QFETCH(int, pallet);
    QFETCH(int, items);
    QFETCH(QStringList, messages);
    QFETCH(QString, error);
    readAndSave(input);
    // An empty error column means that the error window must have received nothing, so a refusal
    // has to arrive as a message box and not as a database error.
    QCOMPARE(m_fixture->errorWindow().errors(), error.isEmpty() ? QStringList() : QStringList{error});
    const QStringList shown = m_fixture->messageBoxes().texts();
    // Only the leading messages are compared: with two expected, the first two shown must match in
    // order, and later ones are not looked at. On failure all texts are printed, joined by a bar.
    QVERIFY2(shown.mid(0, messages.size()) == messages, qPrintable(shown.join('|')));
    QCOMPARE(itemsOnPallet(pallet), items);
}

void TestPalletReading::itemValues_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("unit");

    QTest::newRow("one product by the kilogram") << "12345"
                                                 << "KG";
    QTest::newRow("one product by the box") << "12345"
                                            << "CX";
    // The comparison with "KG" is case-sensitive, so "kg" is stored as typed and each box is
    // charged as one unit.
    QTest::newRow("kilogram in lower case counts by the box") << "12345"
                                                              << "kg";
    QTest::newRow("mixed by the kilogram") << "12346"
                                           << "KG";
}

// Each box is charged at its product's average cost on the movement day; the total is per
// kilogram only for the unit "KG" as typed, else one unit per box.
void TestPalletReading::itemValues()
{
    QFETCH(QString, code);
    QFETCH(QString, unit);
    readAndSave({code, "310201", "110", unit});
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList());
    // For "KG" the expected total becomes l.peso * i.valor_unitario; for another unit the factor
    // vanishes and the total must equal the unit value itself.
    const QString byWeight = unit == "KG" ? "l.peso *" : "";
    // Counts the items that meet every condition; a null in a compared column makes its comparison
    // not true and adds 0. The total must lie within half a cent of the exact product and also be
    // whole cents. For example, 18.60 kg at 3.333 gives 61.9938: a stored 61.99 is 0.0038 off and
    // passes, while 61.9938 itself fails the second test, since 6199.38 is not whole.
    const QString charged =
        QString("sum(case when abs(i.valor_unitario - kelta_mat.custo_medio(p.codigo_material, r.data_movimento, 1)) "
                "< 0.000001 and abs(i.valor_total - %1 i.valor_unitario) <= 0.005 "
                "and abs(i.valor_total * 100 - round(i.valor_total * 100)) < 0.000001 and i.peso = l.peso "
                "and i.codigo_unidade_digitada = :unit and i.codigo_objeto_custo = 110 and i.origem is null "
                "and i.nome_terminal is null and i.codigo_empenho = 310201 then 1 else 0 end)")
            .arg(byWeight);
    const QString check =
        QString("select %1 "
                "from kelta_ven.requisicao_produto_item i "
                "join kelta_pcp.lote_entrada l on l.id_lote_entrada = i.id_lote_entrada "
                "join kelta_ven.produto p on p.sequencial_produto = l.sequencial_produto "
                "join kelta_ven.requisicao_produto r on r.id_requisicao_produto = i.id_requisicao_produto "
                "where l.id_pallet = :pallet and r.id_requisicao_produto = 1002");
    // The plain count comes first because the sum alone would not notice a fourth item with wrong
    // values. With both at 3, each stored item meets the conditions.
    QCOMPARE(m_fixture->value(check.arg("count(*)"), {{"unit", unit}, {"pallet", code.toInt()}}).toInt(), 3);
    QCOMPARE(m_fixture->value(check.arg(charged), {{"unit", unit}, {"pallet", code.toInt()}}).toInt(), 3);
}

// Another terminal requisitions the pallet's second box after the pallet was read: the
// pallet is refused whole with the message of a box already requisitioned.
void TestPalletReading::boxTakenByAnotherTerminalStoresNothing()
{
    inPalletReading([&](TF_RequisicaoProdutoItem *item, PalletPanel *panel) {
        typePallet(panel, {"12345", "310201", "110", QString()});
        // The insert falls between reading the pallet and Ctrl+S, so the panel has accepted the
        // pallet while its boxes were still free. Lot 13 is the box 1000000013 that the refusal
        // must name, together with requisition 1003.
        m_fixture->anotherTerminal()->exec(
            "insert into kelta_ven.requisicao_produto_item (id_requisicao_produto_item, id_requisicao_produto, "
            "id_lote_entrada, sequencial_produto, peso, quantidade, usuario, codigo_empenho, codigo_objeto_custo) "
            "values (9999, 1003, 13, 11, 18.60, 1, 'APONTADOR', 310201, 110)");
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
        // After the refusal the window stays open, so the clerk does not lose the reading.
        QVERIFY(item->isVisible());
    });
    const QStringList shown = m_fixture->messageBoxes().texts();
    QVERIFY2(shown.size() == 2 && shown[0].startsWith("A caixa 1000000013 já foi requisitada na Requisção 1003")
                 && shown[1] == problemas,
             qPrintable(shown.join('|')));
    // The one item counted is the other terminal's own; none of the pallet's remaining boxes was
    // stored.
    QCOMPARE(itemsOnPallet(12345), 1);
}

void TestPalletReading::novoKeepsTheChargeForTheNextPallet()
{
    inPalletReading([&](TF_RequisicaoProdutoItem *item, PalletPanel *panel) {
        typePallet(panel, {"12345", "310201", "110", QString()});
        // Novo stores the pallet just read and empties only the pallet number. Ctrl+S is pressed
        // once, for the second pallet, so the three items of 12345 counted at the end come from
        // this click.
        QTest::mouseClick(item->B_Novo, Qt::LeftButton);
        QVERIFY(item->isVisible());
        QVERIFY(panel->isVisible());
        QCOMPARE(panel->edPallet->text(), QString());
        QCOMPARE(panel->edtEmpenho->value(), 310201.0);
        QCOMPARE(panel->edObjCustoPallet->text(), QString("110"));
        // The unit was passed as null above, so "KG" is what the panel itself showed for pallet
        // 12345, and it survives Novo like the account and the cost object.
        QCOMPARE(panel->edUnidadePallet->text(), QString("KG"));
        typePallet(panel, {"12346", "310201", "110", "KG"});
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
    });
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList());
    QCOMPARE(itemsOnPallet(12345), 3);
    QCOMPARE(itemsOnPallet(12346), 3);
}

void TestPalletReading::closingAPalletReadingAsksNothing()
{
    const QString itemsOf1002 =
        "select count(*) from kelta_ven.requisicao_produto_item where id_requisicao_produto = 1002";
    // The requisition already has items in the demo data, such as 5003, so the count is compared
    // with its earlier value and not with zero.
    const int before = m_fixture->value(itemsOf1002).toInt();
    inPalletReading([&](TF_RequisicaoProdutoItem *item, PalletPanel *panel) {
        typePallet(panel, {"12345", "310201", "110", QString()});
        // The pallet is typed but not saved; Escape must close the window at once, without a
        // question and without storing.
        QTest::keyClick(item, Qt::Key_Escape);
        QVERIFY(!item->isVisible());
    });
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList());
    QCOMPARE(m_fixture->value(itemsOf1002).toInt(), before);
}

// Switching pallet reading off brings the item fields back, ready for a box.
void TestPalletReading::switchingBackShowsTheItemFields()
{
    inPalletReading([&](TF_RequisicaoProdutoItem *item, PalletPanel *panel) {
        // The product origin cannot be changed during pallet reading, so the test sees it disabled
        // first and enabled again after the switch.
        QVERIFY(!item->rgOrigemProduto->isEnabled());
        // Leaves a changed unit in the panel, so that the switch back is tried with an edit
        // pending and not from an untouched panel.
        typeInto(panel->edUnidadePallet, "CX");
        QTest::keyClick(item->cbPallet, Qt::Key_Space);
        QVERIFY(!panel->isVisible());
        QVERIFY(item->pnlDadosCaixa->isVisible());
        QVERIFY(item->rgOrigemProduto->isEnabled());
        QCOMPARE(item->edNumeroCaixa->text(), QString());
        QVERIFY(item->edNumeroCaixa->hasFocus());
    });
}

void TestPalletReading::lookupsOfThePanel_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("pallet");
    QTest::addColumn<QString>("offered");
    QTest::addColumn<QString>("notOffered");

    // Account 310101 is refused here but offered for the mixed pallet 12346 in the next row, so
    // the list has to follow the products on the pallet that was typed.
    QTest::newRow("accounts of the pallet's product") << "edtEmpenho"
                                                      << "12345"
                                                      << "310201"
                                                      << "310101";
    QTest::newRow("accounts of a mixed pallet") << "edtEmpenho"
                                                << "12346"
                                                << "310101"
                                                << "999999";
    QTest::newRow("cost objects granted to the user") << "edObjCustoPallet"
                                                      << "12345"
                                                      << "110"
                                                      << "140";
    QTest::newRow("units of the products on the pallet") << "edUnidadePallet"
                                                         << "12346"
                                                         << "KG"
                                                         << "M3";
}

// F3 in a field of the panel offers its lookup list, with the code in the list's second column.
void TestPalletReading::lookupsOfThePanel()
{
    QFETCH(QString, field);
    QFETCH(QString, pallet);
    QFETCH(QString, offered);
    QFETCH(QString, notOffered);
    // Stays in place if the list never opens; the first check then fails and prints "not shown"
    // instead of an empty text.
    QStringList codes{"not shown"};
    inPalletReading([&](TF_RequisicaoProdutoItem *, PalletPanel *panel) {
        typeInto(panel->edPallet, pallet);
        // Leaving the field completes the pallet number before a lookup that depends on it is
        // opened.
        QTest::keyClick(panel->edPallet, Qt::Key_Tab);
        // The watcher must exist before F3 is pressed, because a modal list holds up keyClick()
        // until it is closed. The callback copies the codes while the list is open and then closes
        // it with reject(), choosing nothing.
        ModalWatcher lookup([&](QWidget *) {
            codes.clear();
            const DatasetModel *rows = F_PesquisaGlobal5->DBGrid1->model();
            for (int row = 0; row < rows->rowCount(); ++row)
                codes.append(rows->displayText(row, 1));
            F_PesquisaGlobal5->reject();
        });
        // Finds the field by its object name, so the names in the data rows must match those set
        // in the panel.
        QTest::keyClick(panel->findChild<QLineEdit *>(field), Qt::Key_F3);
    });
    QVERIFY2(codes.contains(offered), qPrintable(codes.join('|')));
    QVERIFY2(!codes.contains(notOffered), qPrintable(codes.join('|')));
    QVERIFY(m_fixture->errorWindow().errors().isEmpty());
}

// A failure that is not a box taken elsewhere (here the engine's full disk) reaches the error
// window, which says it in the database's words; nothing of the pallet is stored.
void TestPalletReading::aFullDiskReachesTheErrorWindow()
{
    // raise(abort, ...) in a trigger is SQLite's own syntax, so the fault cannot be staged this
    // way on the server database.
    if (TestDatabase::onServer())
        QSKIP("the embedded engine's own fault");
    // A temporary trigger exists only for the connection that creates it. It fails the first
    // insert into the item table with the text that SQLite uses for a full disk.
    m_fixture->exec("create temp trigger disco_cheio before insert on kelta_ven.requisicao_produto_item "
                    "begin select raise(abort, 'database or disk is full'); end");
    readAndSave({"12345", "310201", "110", QString()});
    QCOMPARE(m_fixture->errorWindow().errors(), QStringList{"database or disk is full"});
    // Just the closing message is expected: the reason went to the error window, so no message box
    // repeats it.
    QCOMPARE(m_fixture->messageBoxes().texts(), QStringList{problemas});
    QCOMPARE(itemsOnPallet(12345), 0);
}

// A pallet's boxes pass the checks of a box read alone: requisition 1002 dated before the
// boxes of pallet 12345 were produced takes none of them.
void TestPalletReading::boxesProducedAfterTheMovementStoreNothing()
{
    // Replaces the date prepared in init() with one six days back, before the window is opened and
    // the boxes are checked against it.
    m_fixture->exec("update kelta_ven.requisicao_produto set data_movimento = :day where id_requisicao_produto = 1002",
                    {{"day", QDate::currentDate().addDays(-6)}});
    readAndSave({"12345", "310201", "110", QString()});
    const QStringList shown = m_fixture->messageBoxes().texts();
    // Exactly two messages: the refusal names the box 1000000012 and the closing message follows.
    // The other boxes of the pallet are not reported one by one.
    QVERIFY2(shown.size() == 2
                 && shown.first().startsWith("Operação não permitida! A caixa 1000000012 está com Data Produção (")
                 && shown.last() == problemas,
             qPrintable(shown.join('|')));
    QCOMPARE(itemsOnPallet(12345), 0);
}

// Pallet reading was still on when the item window closed; the stored item opened next keeps
// its own cost object and unit, and closing it asks nothing.
void TestPalletReading::storedItemOpenedAfterAPalletKeepsItsValues()
{
    // Filled inside the callbacks and compared after the windows have closed. The starting values
    // make the test fail if the stored item was never opened.
    QString costObject;
    bool closed = false;
    m_screens.inDetail(1002, [&](TF_RequisicaoProdutoDetalhe *detail) {
        RequisitionScreens::inNewItemOf(detail, [&](TF_RequisicaoProdutoItem *item) {
            item->cbPallet->setFocus();
            QTest::keyClick(item->cbPallet, Qt::Key_Space);
            // 120 differs from the 110 stored in item 5003, so a cost object carried over from the
            // panel would show up in the comparison. Tab makes the panel take the value before the
            // window closes.
            typeInto(item->pnlDadosPallet->edObjCustoPallet, "120");
            QTest::keyClick(item->pnlDadosPallet->edObjCustoPallet, Qt::Key_Tab);
        });
        // Opened from the same detail window as the pallet reading before it, so state left behind
        // by the first item window would still be there.
        RequisitionScreens::inItemOf(detail, 5003, [&](TF_RequisicaoProdutoItem *item) {
            costObject = item->edObjCusto->text();
            QTest::keyClick(item, Qt::Key_Escape);
            closed = !item->isVisible();
        });
    });
    QCOMPARE(costObject, QString("110"));
    QVERIFY(closed);
    QVERIFY2(m_fixture->messageBoxes().texts().isEmpty(), qPrintable(m_fixture->messageBoxes().texts().join('|')));
    // Columns come back joined by tabs. The stored row is compared as well, because a wrong value
    // could be written on closing even though the field looked right.
    QCOMPARE(m_fixture->rows("select codigo_objeto_custo, codigo_unidade_digitada, valor_total "
                             "from kelta_ven.requisicao_produto_item where id_requisicao_produto_item = 5003"),
             QStringList{"110\tUN\t430"});
}

// Ctrl+S with the cost object still in its field: it is checked as leaving the field would.
void TestPalletReading::costObjectStillBeingTypedIsChecked()
{
    inPalletReading([&](TF_RequisicaoProdutoItem *item, PalletPanel *panel) {
        typePallet(panel, {"12345", "310201", "110", QString()});
        // Overwrites the valid 110 and leaves the focus in the field, so the new value has not yet
        // passed the check made on leaving it.
        typeInto(panel->edObjCustoPallet, "190");
        QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier);
    });
    // value(0) gives an empty string when no message was shown, so the comparison fails cleanly
    // instead of reading past the end of the list.
    QCOMPARE(m_fixture->messageBoxes().texts().value(0), QString("Objeto de Custo não esta Ativo!!"));
    QCOMPARE(itemsOnPallet(12345), 0);
}

// Supplies main() with the application object that widgets need and runs the private slots. The
// moc file is included below because the Q_OBJECT class is declared in this source file and not in
// a header.
QTEST_MAIN(TestPalletReading)
#include "tst_palletreading.moc"
