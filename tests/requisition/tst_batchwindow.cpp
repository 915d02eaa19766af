// The batch requisition window as a clerk uses it: the free boxes of a product listed,
// ticked and requisitioned together, all of them or none.

#include "platform/ui/DataGrid.h"
#include "platform/ui/NumEdit.h"
#include "requisition/ItemLookups.h"
#include "requisition/U_Requisitar_Produto_Lote.h"

#include "RequisitionScreens.h"
#include "UserActions.h"
#include "WindowFixture.h"

#include <QPointer>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>
#include <QToolButton>
#include <QtTest>

namespace {

// Requisition 1006: open, warehouse 2, a movement type that is not accounted.
constexpr double requisition = 1006;

// Filter values are kept as text because they go into the fields as keystrokes. "0" stands for a
// filter that is not used: chamber "0" searches all chambers, while product "0" is refused with a
// message.
struct Filters
{
    QString chamber;
    QString product;
    QString account;
    QString costObject;
};

} // namespace

// Drives the real window through keys and mouse clicks, then compares what the database, the
// message boxes and the error window hold. Qt Test pairs each test with the slot of the same name
// ending in _data and runs init() and cleanup() around each data row, so changes one row makes to
// the demo data are made on its own fixture. A test goes through inBatch(), which opens the window
// and closes it again; list() and tick() act inside it, and listedBoxes() and tickedBoxes() read
// its grid. Results have to be copied out inside the steps, since the window is gone afterwards.
class TestBatchWindow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void listsTheFreeBoxesOfProductAndChamber_data();
    void listsTheFreeBoxesOfProductAndChamber();
    void accountingRule_data();
    void accountingRule();
    void accountOfAGroupAllowingEvery_data();
    void accountOfAGroupAllowingEvery();
    void tickedBoxesBecomeItems_data();
    void tickedBoxesBecomeItems();
    void pendingInputIsCheckedByEveryAction_data();
    void pendingInputIsCheckedByEveryAction();
    void quantityTypedInItsCell_data();
    void quantityTypedInItsCell();
    void failureAtOneBoxStoresNone();
    void boxTakenByAnotherTerminalStoresNone();
    void boxChangedByAnotherTerminalStoresNone_data();
    void boxChangedByAnotherTerminalStoresNone();
    void doubleClickStoresEachBoxOnce();
    void onlyTheBatchRightOpensTheWindow_data();
    void onlyTheBatchRightOpensTheWindow();

private:
    // Opens the window from the item grid of requisition 1006 with Alt+R and runs
    // `steps` in it; closes it when the steps leave it open, then runs `afterwards` in the
    // detail window. False when no window opened.
    bool inBatch(const std::function<void(TF_Requisitar_Produto_Lote *)> &steps,
                 const std::function<void(TF_RequisicaoProdutoDetalhe *)> &afterwards = {});
    // Types the filters, leaving each field with Tab, then F9 from the last one.
    void list(TF_Requisitar_Produto_Lote *batch, const Filters &filters);
    void tick(TF_Requisitar_Produto_Lote *batch, const QString &box);
    QStringList listedBoxes(TF_Requisitar_Produto_Lote *batch);
    QStringList tickedBoxes(TF_Requisitar_Produto_Lote *batch);
    // Items numbered up to 5020 are left out, so the result holds what the test added. Box
    // 1000000042, which the detail window also shows for this requisition, belongs to those
    // earlier items. An empty list therefore means that nothing was stored.
    QStringList itemBoxes()
    {
        QStringList boxes = m_fixture->rows("select l.numero_caixa from kelta_ven.requisicao_produto_item i "
                                            "join kelta_pcp.lote_entrada l on l.id_lote_entrada = i.id_lote_entrada "
                                            "where i.id_requisicao_produto = 1006 and i.id_requisicao_produto_item > "
                                            "5020");
        boxes.sort();
        return boxes;
    }
    // Texts of the message boxes shown so far, in the order they appeared. Tests compare the whole
    // list, so an unexpected extra message fails them too.
    QStringList messages() const { return m_fixture->messageBoxes().texts(); }

    // Built anew by init() and released by cleanup(), so it is null between tests. It is declared
    // before m_screens and would therefore be destroyed after it.
    std::unique_ptr<WindowFixture> m_fixture;
    RequisitionScreens m_screens;
};

// Qt Test calls this before each data row as well as before each plain test, so no row depends on
// what an earlier one stored.
void TestBatchWindow::init() { m_fixture = std::make_unique<WindowFixture>(TestDatabase::DemoData); }

// The list window is closed while the fixture still exists; the fixture is released last.
void TestBatchWindow::cleanup()
{
    m_screens.closeList();
    m_fixture.reset();
}

// The window is modal, so the key click that opens it does not return until it is closed. The
// steps therefore have to run from the watcher's callback, and `afterwards` follows the key click,
// when the batch window has ended and the detail window is back. The result tells whether the
// callback ran at all. A QVERIFY or QCOMPARE that fails inside the steps records the failure but
// leaves only the lambda, so the window is still closed below.
bool TestBatchWindow::inBatch(const std::function<void(TF_Requisitar_Produto_Lote *)> &steps,
                              const std::function<void(TF_RequisicaoProdutoDetalhe *)> &afterwards)
{
    bool opened = false;
    m_screens.inDetail(requisition, [&](TF_RequisicaoProdutoDetalhe *detail) {
        // The watcher has to exist before Alt+R is sent, because it is what acts on the window
        // while the key click is blocked.
        const ModalWatcher watcher([&](QWidget *window) {
            opened = true;
            // The steps may close the window and so destroy it. The QPointer turns null in that
            // case, which makes the check before close() valid. The cast is unchecked: the window
            // that Alt+R opens is taken to be the batch window.
            QPointer<TF_Requisitar_Produto_Lote> batch = static_cast<TF_Requisitar_Produto_Lote *>(window);
            steps(batch);
            if (batch && batch->isVisible())
                batch->close();
        });
        // Alt+R is a command of the item grid.
        detail->cxGrid1->view()->setFocus();
        QTest::keyClick(detail->cxGrid1->view(), Qt::Key_R, Qt::AltModifier);
        if (afterwards)
            afterwards(detail);
    });
    return opened;
}

// The fields are filled in the order chamber, product, account, cost object. This order matters
// because the product is checked against the chamber typed before it, and the account against the
// product. Leaving a field with Tab is what triggers its check, so messages from the fields come
// before those of the search.
void TestBatchWindow::list(TF_Requisitar_Produto_Lote *batch, const Filters &filters)
{
    const std::pair<NumEdit *, QString> fields[] = {{batch->edt_Camara, filters.chamber},
                                                    {batch->edt_Produto, filters.product},
                                                    {batch->edt_ContaContabil, filters.account},
                                                    {batch->edt_ObjetoCusto, filters.costObject}};
    for (const auto &[field, text] : fields) {
        typeInto(field, text);
        QTest::keyClick(field, Qt::Key_Tab);
    }
    // The last Tab has moved the focus on, so F9 goes to whichever widget holds it now.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
}

// Finds the row by box number, so tests do not depend on the order of the grid. A failed QVERIFY
// returns from this helper only; the calling steps go on with the box unticked.
void TestBatchWindow::tick(TF_Requisitar_Produto_Lote *batch, const QString &box)
{
    // The box number is a numeric field, so the text is converted to a double before the search.
    QVERIFY(batch->Q_ConsultaGrid.locate(QStringLiteral("Número Caixa"), box.toDouble()));
    QTableView *view = batch->cxGrid1->view();
    view->setFocus();
    // locate() has made the box the current record, and its recNo() is used directly as the row in
    // the view. Column 0 holds the tick, which Space sets just as a clerk would from the keyboard.
    view->setCurrentIndex(view->model()->index(batch->Q_ConsultaGrid.recNo(), 0));
    QTest::keyClick(view, Qt::Key_Space);
}

// Reads column 1, the box number as displayed. A search that was refused leaves the query closed,
// and the loop then ends at once with an empty list. The box numbers in these tests all have ten
// digits, so sorting them as text also sorts them by number.
QStringList TestBatchWindow::listedBoxes(TF_Requisitar_Produto_Lote *batch)
{
    QStringList boxes;
    const Dataset &rows = batch->Q_ConsultaGrid;
    for (int row = 0; rows.isOpen() && row < rows.recordCount(); ++row)
        boxes.append(batch->cxGrid1->model()->displayText(row, 1));
    boxes.sort();
    return boxes;
}

// Asks the view's model for the check state, so it sees what the clerk sees and not what the
// dataset holds. A row without a check state yields 0, which is Qt::Unchecked, and is left out.
QStringList TestBatchWindow::tickedBoxes(TF_Requisitar_Produto_Lote *batch)
{
    QStringList boxes;
    QAbstractItemModel *model = batch->cxGrid1->view()->model();
    for (int row = 0; row < model->rowCount(); ++row)
        if (model->index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            boxes.append(model->index(row, 1).data().toString());
    boxes.sort();
    return boxes;
}

void TestBatchWindow::listsTheFreeBoxesOfProductAndChamber_data()
{
    QTest::addColumn<QString>("chamber");
    QTest::addColumn<QString>("product");
    QTest::addColumn<QStringList>("boxes");
    QTest::addColumn<QStringList>("shown");

    // Chamber 0 gives the union of the next two rows: box 1000000004 from chamber 1, and
    // 1000000016 and 1000000027 from chamber 2.
    QTest::newRow("all chambers") << "0"
                                  << "2002" << QStringList{"1000000004", "1000000016", "1000000027"} << QStringList();
    QTest::newRow("chamber 1") << "1"
                               << "2002" << QStringList{"1000000004"} << QStringList();
    QTest::newRow("chamber 2") << "2"
                               << "2002" << QStringList{"1000000016", "1000000027"} << QStringList();
    QTest::newRow("neither reserved for an order nor requisitioned")
        << "0"
        << "2003" << QStringList{"1000000009", "1000000015", "1000000038", "1000000039", "1000000045"} << QStringList();
    // Three messages in a row: one on leaving the chamber, one on leaving the product, which is
    // not found in chamber 7, and one from the search. The refused 7 stays in its field, which
    // chamberShown checks.
    QTest::newRow("a chamber that does not exist keeps its number")
        << "7"
        << "2002" << QStringList()
        << QStringList{"Camara não cadastrada.",
                       "Produto não cadastrado ou não movimentado no Almoxarifado/Câmara selecionado.",
                       "Nenhum registro encontrado para os parâmetros informados."};
    // Chamber 1 exists, so the chamber message of the row above is missing and the other two
    // remain.
    QTest::newRow("a product without free boxes in the chamber")
        << "1"
        << "2003" << QStringList()
        << QStringList{"Produto não cadastrado ou não movimentado no Almoxarifado/Câmara selecionado.",
                       "Nenhum registro encontrado para os parâmetros informados."};
    // A missing product stops the search itself, so the message about finding no records does not
    // follow.
    QTest::newRow("no product") << "0"
                                << "0" << QStringList() << QStringList{"Produto deve ser informado."};
}

// Account and cost object stay at "0", which is accepted here because the requisition's movement
// type is not accounted. The list, the messages and the chamber field are compared separately, as
// a refusal can leave the right list with the wrong message.
void TestBatchWindow::listsTheFreeBoxesOfProductAndChamber()
{
    QFETCH(QString, chamber);
    QFETCH(QString, product);
    QFETCH(QStringList, boxes);
    QFETCH(QStringList, shown);
    QStringList listed;
    QString chamberShown;
    QVERIFY(inBatch([&](TF_Requisitar_Produto_Lote *batch) {
        list(batch, {chamber, product, "0", "0"});
        listed = listedBoxes(batch);
        chamberShown = batch->edt_Camara->text();
    }));
    QCOMPARE(listed, boxes);
    QCOMPARE(messages(), shown);
    QCOMPARE(chamberShown, chamber);
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
}

// Movement type 504 asks for no account and 501 does. Under 501 the account decides what comes
// next: 310202 is enough alone, while 310201 also needs a cost object. A null message marks the
// rows where the search has to go through.
void TestBatchWindow::accountingRule_data()
{
    QTest::addColumn<int>("movementType");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("costObject");
    QTest::addColumn<QString>("message");

    QTest::newRow("type not accounted, no account") << 504 << "0"
                                                    << "0" << QString();
    QTest::newRow("accounted type without account") << 501 << "0"
                                                    << "0"
                                                    << "Conta Contábil deve ser informado.";
    QTest::newRow("account without cost centre") << 501 << "310202"
                                                 << "0" << QString();
    QTest::newRow("account with cost centre without cost object") << 501 << "310201"
                                                                  << "0"
                                                                  << "Objeto de Custo deve ser informado.";
    QTest::newRow("account with cost centre and cost object") << 501 << "310201"
                                                              << "110" << QString();
}

void TestBatchWindow::accountingRule()
{
    QFETCH(int, movementType);
    QFETCH(QString, account);
    QFETCH(QString, costObject);
    QFETCH(QString, message);
    // The movement type is changed before the window opens, so both the detail window and the
    // batch window start with it.
    m_fixture->exec("update kelta_ven.requisicao_produto set codigo_tipo_movimentacao = :type "
                    "where id_requisicao_produto = 1006",
                    {{"type", movementType}});
    int listed = 0;
    QVERIFY(inBatch([&](TF_Requisitar_Produto_Lote *batch) {
        list(batch, {"0", "2002", account, costObject});
        // The record count is read only from an open query; a refused search counts as 0.
        listed = batch->Q_ConsultaGrid.isOpen() ? batch->Q_ConsultaGrid.recordCount() : 0;
    }));
    QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
    // Product 2002 has three free boxes across all chambers, so an accepted search lists 3 and a
    // refused one 0.
    QCOMPARE(listed, message.isEmpty() ? 3 : 0);
}

// One account that passes and two that each miss one condition, so a failing row points to the
// condition that was not applied.
void TestBatchWindow::accountOfAGroupAllowingEvery_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("active and financial") << "310201" << true;
    QTest::newRow("inactive") << "310199" << false;
    QTest::newRow("not financial") << "390001" << false;
}

// Product 2002's material moves to a group that allows every account: a batch still takes
// only an active financial commitment, typed or offered by the lookup.
void TestBatchWindow::accountOfAGroupAllowingEvery()
{
    QFETCH(QString, account);
    QFETCH(bool, accepted);
    // The family is moved along with the group, because a family belongs to a group: the lowest
    // family of group 40 keeps the pair valid.
    m_fixture->exec("update kelta_mat.material set codigo_grupo = 40, codigo_familia = "
                    "(select min(codigo_familia) from kelta_mat.familia where codigo_grupo = 40) "
                    "where codigo_material = 2002");
    QString offered;
    QVERIFY(inBatch([&](TF_Requisitar_Produto_Lote *batch) {
        list(batch, {"0", "2002", account, "110"});
        // Taken while the window is open, with its filters filled in. It is the text of a query,
        // which is run after the window has closed.
        offered = ItemLookups::batchAccounts(12, 1);
    }));
    // Looks for the message among the others instead of comparing the whole list, since this test
    // is about the account alone.
    QCOMPARE(messages().contains("Conta contábil não cadastrada."), !accepted);
    // The lookup's query becomes a subquery and is narrowed to the account under test. One row
    // means that it is offered exactly once, none that the clerk cannot pick it. Typing and lookup
    // must agree for each account.
    QCOMPARE(
        m_fixture
            ->rows("select x.\"Código\" from (" + offered + ") x where x.\"Código\" = :account", {{"account", account}})
            .size(),
        accepted ? 1 : 0);
}

// valueBase names the item column that the unit price is multiplied by: the weight for KG, the
// quantity for CX. An empty typedQuantity leaves the listed quantity as it is.
void TestBatchWindow::tickedBoxesBecomeItems_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("typedQuantity");
    QTest::addColumn<QString>("valueBase");

    QTest::newRow("by weight") << "KG"
                               << ""
                               << "peso";
    QTest::newRow("by the unit, the quantity as listed") << "CX"
                                                         << ""
                                                         << "quantidade";
    QTest::newRow("by the unit, the quantity changed in the grid") << "CX"
                                                                   << "3"
                                                                   << "quantidade";
}

// Two of the three boxes ticked (one by one) become items of the requisition with the
// account and cost object typed; the window closes and the detail window shows them.
void TestBatchWindow::tickedBoxesBecomeItems()
{
    QFETCH(QString, unit);
    QFETCH(QString, typedQuantity);
    QFETCH(QString, valueBase);
    m_fixture->exec("update kelta_mat.material set codigo_unidade_medida = :unit where codigo_material = 2002",
                    {{"unit", unit}});
    bool closed = false;
    QStringList shownInDetail;
    // Runs after the batch window has closed, so it sees the detail window's items as refreshed by
    // the batch. Column 3 of that grid shows the box number.
    const auto showsItems = [&](TF_RequisicaoProdutoDetalhe *detail) {
        for (int row = 0; row < detail->qryRequisicaoProdutoItem.recordCount(); ++row)
            shownInDetail.append(detail->cxGrid1->model()->displayText(row, 3));
        shownInDetail.sort();
    };
    QVERIFY(inBatch(
        [&](TF_Requisitar_Produto_Lote *batch) {
            list(batch, {"0", "2002", "310201", "110"});
            tick(batch, "1000000004");
            tick(batch, "1000000027");
            if (!typedQuantity.isEmpty()) {
                QTableView *view = batch->cxGrid1->view();
                QVERIFY(batch->Q_ConsultaGrid.locate(QStringLiteral("Número Caixa"), 1000000027.0));
                // Column 3 of the batch grid is the quantity. Typing opens the cell's editor,
                // which then takes the focus, so Return goes to the focused widget and commits the
                // number.
                view->setCurrentIndex(view->model()->index(batch->Q_ConsultaGrid.recNo(), 3));
                QTest::keyClicks(view->focusWidget() ? view->focusWidget() : view, typedQuantity);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            // Checked after the typing, because editing a quantity must leave the ticks as they
            // were.
            QCOMPARE(tickedBoxes(batch), (QStringList{"1000000004", "1000000027"}));
            // A successful run closes the window and may destroy it. Through the QPointer both
            // outcomes count as closed, without touching a deleted window.
            QPointer<QWidget> window = batch;
            QTest::mouseClick(batch->B_Requisitar, Qt::LeftButton);
            closed = !window || !window->isVisible();
        },
        showsItems));
    QCOMPARE(messages(), QStringList());
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
    QVERIFY(closed);
    QCOMPARE(itemBoxes(), (QStringList{"1000000004", "1000000027"}));
    // Box 1000000042 was an item of the requisition before the batch; the two new ones are added
    // to it.
    QCOMPARE(shownInDetail, (QStringList{"1000000004", "1000000027", "1000000042"}));
    // Reads the item of box 1000000027, the one whose quantity may have been typed. The case
    // expression allows the total to differ from price times base by half a cent, the most that
    // rounding to cents can cause, and demands whole cents: 12.34 gives 1234 and passes, 12.345
    // gives 1234.5 and is 'wrong'. The base is a column name, which cannot be a bound value, so
    // arg() puts it into the text.
    const QStringList stored =
        m_fixture->rows(QStringLiteral("select i.quantidade, i.origem, nvl(i.nome_terminal, '-'), i.codigo_empenho, "
                                       "i.codigo_objeto_custo, i.codigo_unidade_digitada, "
                                       "case when abs(i.valor_total - i.valor_unitario * i.%1) <= 0.005 and "
                                       "abs(i.valor_total * 100 - round(i.valor_total * 100)) < 0.000001 then 'ok' "
                                       "else 'wrong' end "
                                       "from kelta_ven.requisicao_produto_item i "
                                       "where i.id_requisicao_produto = 1006 and i.id_lote_entrada = 27")
                            .arg(valueBase));
    // 8 is the quantity listed for box 1000000027, stored unless the clerk typed another one.
    const QString quantity = typedQuantity.isEmpty() ? QStringLiteral("8") : typedQuantity;
    const QStringList expected{quantity, "P", "-", "310201", "110", unit, "ok"};
    // rows() gives each record as one line with its columns separated by tabs, so the expected
    // values are joined the same way.
    QCOMPARE(stored, QStringList{expected.join('\t')});
}

// Each row leaves one bad value in a field and then acts in a different way, so that a check tied
// to a single action would show up. The last row is the good case: its null message means that the
// pending quantity has to be stored.
void TestBatchWindow::pendingInputIsCheckedByEveryAction_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("message");

    const QString noAccount = "Conta contábil não cadastrada.";
    const QString noCostObject = "Objeto de custo não cadastrado ou não está ativo.";
    QTest::newRow("account off the product's tab, F9") << "account"
                                                       << "310103"
                                                       << "F9" << noAccount;
    QTest::newRow("account off the product's tab, Marcar todas") << "account"
                                                                 << "310103"
                                                                 << "Marcar" << noAccount;
    QTest::newRow("account off the product's tab, Requisitar") << "account"
                                                               << "310103"
                                                               << "Requisitar" << noAccount;
    QTest::newRow("missing account, Requisitar") << "account"
                                                 << "777"
                                                 << "Requisitar" << noAccount;
    QTest::newRow("inactive cost object, Requisitar") << "costObject"
                                                      << "190"
                                                      << "Requisitar" << noCostObject;
    QTest::newRow("missing cost object, F9") << "costObject"
                                             << "777"
                                             << "F9" << noCostObject;
    QTest::newRow("a quantity still in its cell, Requisitar") << "quantity"
                                                              << "3"
                                                              << "Requisitar" << QString();
}

// The clerk types into a field or a grid cell and, without leaving it, acts with a key or a
// button that takes no focus: the input is checked and taken as if the field had been left.
void TestBatchWindow::pendingInputIsCheckedByEveryAction()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(QString, message);
    // With movement type 501 the account and cost object are required, so the first search has to
    // be made with a valid pair.
    m_fixture->exec("update kelta_ven.requisicao_produto set codigo_tipo_movimentacao = 501 "
                    "where id_requisicao_produto = 1006");
    QVERIFY(inBatch([&](TF_Requisitar_Produto_Lote *batch) {
        // The search succeeds with valid filters and a box is ticked before the bad value is
        // typed. Without that, Requisitar would have nothing to store and an empty result would
        // prove nothing.
        list(batch, {"0", "2002", "310201", "110"});
        tick(batch, "1000000027");
        if (field == "quantity") {
            QTableView *view = batch->cxGrid1->view();
            QVERIFY(batch->Q_ConsultaGrid.locate(QStringLiteral("Número Caixa"), 1000000027.0));
            view->setCurrentIndex(view->model()->index(batch->Q_ConsultaGrid.recNo(), 3));
            QTest::keyClicks(view, typed);
            // Makes sure the keys opened an editor in the cell. If the focus were still on the
            // grid, no quantity would be pending and the test would pass or fail for another
            // reason.
            QVERIFY(QApplication::focusWidget() != view);
        } else {
            // No Tab follows, unlike in list(), so the field has not been checked when the action
            // comes.
            typeInto(field == "account" ? batch->edt_ContaContabil : batch->edt_ObjetoCusto, typed);
        }
        if (action == "F9")
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
        else
            QTest::mouseClick(action == "Marcar" ? batch->B_SelecionarTodos_NFS : batch->B_Requisitar, Qt::LeftButton);
    }));
    QCOMPARE(messages(), message.isNull() ? QStringList() : QStringList{message});
    // A null message means success here, and isNull() tells it from a text that is merely empty.
    const bool stored = message.isNull();
    QCOMPARE(itemBoxes(), stored ? QStringList{"1000000027"} : QStringList());
    if (stored)
        QCOMPARE(m_fixture->value("select quantidade from kelta_ven.requisicao_produto_item where id_lote_entrada = 27")
                     .toString(),
                 typed);
}

// A null `stored` means that no item may exist. The two refusals reach the clerk in different
// ways: a negative number in a message box, a text that is no number in the error window.
void TestBatchWindow::quantityTypedInItsCell_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("error");
    // The comma is accepted as typed and the value read back has a point: "2,5" is stored as 2.5,
    // the same as in the next row.
    QTest::newRow("a fraction with the decimal comma") << "2,5"
                                                       << "2.5" << QString() << QString();
    QTest::newRow("a fraction with a point") << "2.5"
                                             << "2.5" << QString() << QString();
    QTest::newRow("a negative quantity") << "-1" << QString() << "\"Qtd.\" não pode ser negativo." << QString();
    QTest::newRow("no number") << "2x" << QString() << QString() << "'2x' não é um valor numérico válido";
}

// The quantity of box 1000000027 typed into its cell, then Requisitar with the cell still
// open: a number as the plant writes it is stored; anything else stores nothing.
void TestBatchWindow::quantityTypedInItsCell()
{
    QFETCH(QString, typed);
    QFETCH(QString, stored);
    QFETCH(QString, message);
    QFETCH(QString, error);
    QVERIFY(inBatch([&](TF_Requisitar_Produto_Lote *batch) {
        list(batch, {"0", "2002", "0", "0"});
        tick(batch, "1000000027");
        QTableView *view = batch->cxGrid1->view();
        QVERIFY(batch->Q_ConsultaGrid.locate(QStringLiteral("Número Caixa"), 1000000027.0));
        view->setCurrentIndex(view->model()->index(batch->Q_ConsultaGrid.recNo(), 3));
        // F2 opens the editor on the existing value, and the focus moves into it. The text can
        // therefore go to the focused widget.
        QTest::keyClick(view, Qt::Key_F2);
        typeInto(QApplication::focusWidget(), typed);
        QPointer<QWidget> window = batch;
        QTest::mouseClick(batch->B_Requisitar, Qt::LeftButton);
        // A refused quantity keeps its cell open; the clerk gives up on it.
        if (window && window->isVisible())
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    }));
    QCOMPARE(messages(), message.isNull() ? QStringList() : QStringList{message});
    // Both channels are compared in each row, so a message that turns up in the wrong window fails
    // the test.
    QCOMPARE(m_fixture->errorWindow().errors(), error.isNull() ? QStringList() : QStringList{error});
    QCOMPARE(m_fixture->rows("select quantidade from kelta_ven.requisicao_produto_item where id_lote_entrada = 27"),
             stored.isNull() ? QStringList() : QStringList{stored});
}

// An insert that fails at the second ticked box: nothing is stored, the user is told which
// box stopped the run, the error window shows the database's words and the ticks stay.
void TestBatchWindow::failureAtOneBoxStoresNone()
{
    // The failure is raised by a trigger on the insert of box 1000000027 alone, so rows inserted
    // before it succeed and have to be rolled back. The server needs a function for the trigger to
    // call, hence two statements; SQLite takes the action inside the trigger.
    const QStringList refusal = TestDatabase::onServer()
        ? QStringList{"CREATE FUNCTION main.refuse_box() RETURNS trigger LANGUAGE plpgsql "
                      "AS $$ BEGIN RAISE EXCEPTION 'disk I/O error'; END $$",
                      "CREATE TRIGGER refuse_box_27 BEFORE INSERT ON kelta_ven.requisicao_produto_item "
                      "FOR EACH ROW WHEN (NEW.id_lote_entrada = 27) EXECUTE FUNCTION main.refuse_box()"}
        : QStringList{"CREATE TEMP TRIGGER refuse_box_27 BEFORE INSERT ON kelta_ven.requisicao_produto_item "
                      "WHEN NEW.id_lote_entrada = 27 BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END"};
    for (const QString &statement : refusal) {
        // The statements run on the fixture's own connection. A temporary SQLite trigger exists
        // only for the connection that created it, so from another one it would not stop the
        // insert.
        QSqlQuery trigger(m_fixture->db().connection());
        QVERIFY2(trigger.exec(statement), qPrintable(trigger.lastError().text()));
    }
    QStringList ticked;
    bool open = false;
    QVERIFY(inBatch([&](TF_Requisitar_Produto_Lote *batch) {
        list(batch, {"0", "2002", "0", "0"});
        QTest::mouseClick(batch->B_SelecionarTodos_NFS, Qt::LeftButton);
        QTest::mouseClick(batch->B_Requisitar, Qt::LeftButton);
        // Read inside the steps, because inBatch() closes a window left open and both values would
        // be lost.
        open = batch->isVisible();
        ticked = tickedBoxes(batch);
    }));
    QVERIFY(open);
    QCOMPARE(ticked, (QStringList{"1000000004", "1000000016", "1000000027"}));
    QCOMPARE(itemBoxes(), QStringList());
    QCOMPARE(messages(), QStringList{"Nenhuma caixa foi requisitada: a gravação parou na caixa 1000000027."});
    // Exactly one error: the failed insert must not be reported a second time by the rollback or
    // by a further box.
    QCOMPARE(m_fixture->errorWindow().errors().size(), 1);
    // The server adds its own framing to the words raised.
    QVERIFY2(TestDatabase::onServer() ? m_fixture->errorWindow().errors().first().contains("disk I/O error")
                                      : m_fixture->errorWindow().errors().first() == "disk I/O error",
             qPrintable(m_fixture->errorWindow().errors().first()));
}

// Another terminal requisitions one of the listed boxes before "Requisitar": the run
// stores none of the ticked boxes and says where the box went.
void TestBatchWindow::boxTakenByAnotherTerminalStoresNone()
{
    QVERIFY(inBatch([&](TF_Requisitar_Produto_Lote *batch) {
        list(batch, {"0", "2002", "0", "0"});
        QTest::mouseClick(batch->B_SelecionarTodos_NFS, Qt::LeftButton);
        // The other terminal writes after the listing and before Requisitar. Earlier, the box
        // would not be listed; later, it would no longer be free to take.
        const auto other = m_fixture->anotherTerminal();
        other->exec("insert into kelta_ven.requisicao_produto_item (id_requisicao_produto_item, "
                    "id_requisicao_produto, id_lote_entrada, sequencial_produto, peso, quantidade, usuario, "
                    "codigo_empenho, codigo_objeto_custo) "
                    "values (9999, 1003, 16, 12, 21.80, 10, 'APONTADOR', 310201, 110)");
        QTest::mouseClick(batch->B_Requisitar, Qt::LeftButton);
    }));
    // The other terminal's item belongs to requisition 1003, so itemBoxes() does not count it. An
    // empty list shows that boxes 1000000004 and 1000000027, still free, were not stored either.
    QCOMPARE(itemBoxes(), QStringList());
    const QStringList shown = messages();
    // Only the start of the message is compared, up to the number of the requisition that holds
    // the box.
    QVERIFY2(shown.size() == 1 && shown.first().startsWith("A caixa 1000000016 já foi requisitada na Requisção 1003"),
             qPrintable(shown.join('|')));
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
}

// `change` is an assignment put straight into the update statement, and `why` is the part of the
// message that varies. The shipped row, for example, ends in "a caixa 1000000016 foi expedida
// depois da consulta."
void TestBatchWindow::boxChangedByAnotherTerminalStoresNone_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("why");
    QTest::newRow("shipped") << "expedido = 1"
                             << "foi expedida";
    QTest::newRow("cancelled") << "cancelado = 1"
                               << "foi cancelada";
    QTest::newRow("blocked") << "bloqueado = 1"
                             << "foi bloqueada";
    QTest::newRow("reserved for an order") << "id_item_pedido_lote = 70021"
                                           << "foi reservada para um pedido";
}

// Another terminal changes the second of three ticked boxes after the listing: the store
// reads each box again and stores none of them, naming the box and why.
void TestBatchWindow::boxChangedByAnotherTerminalStoresNone()
{
    QFETCH(QString, change);
    QFETCH(QString, why);
    QVERIFY(inBatch([&](TF_Requisitar_Produto_Lote *batch) {
        list(batch, {"0", "2002", "0", "0"});
        QTest::mouseClick(batch->B_SelecionarTodos_NFS, Qt::LeftButton);
        // The row with id 16 is box 1000000016. The grid still shows it as free and ticked, so the
        // refusal can come only from reading it again.
        m_fixture->anotherTerminal()->exec("update kelta_pcp.lote_entrada set " + change
                                           + " where id_lote_entrada = 16");
        QTest::mouseClick(batch->B_Requisitar, Qt::LeftButton);
    }));
    QCOMPARE(itemBoxes(), QStringList());
    QCOMPARE(messages(),
             QStringList{"Nenhuma caixa foi requisitada: a caixa 1000000016 " + why + " depois da consulta."});
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
}

// A double click clicks twice: the second click finds the boxes stored and the list gone.
void TestBatchWindow::doubleClickStoresEachBoxOnce()
{
    QVERIFY(inBatch([&](TF_Requisitar_Produto_Lote *batch) {
        list(batch, {"0", "2002", "0", "0"});
        QTest::mouseClick(batch->B_SelecionarTodos_NFS, Qt::LeftButton);
        QTest::mouseClick(batch->B_Requisitar, Qt::LeftButton);
        QTest::mouseClick(batch->B_Requisitar, Qt::LeftButton);
    }));
    QCOMPARE(itemBoxes(), (QStringList{"1000000004", "1000000016", "1000000027"}));
    QCOMPARE(messages(), QStringList());
    QVERIFY2(m_fixture->errorWindow().errors().isEmpty(), qPrintable(m_fixture->errorWindow().errors().join('|')));
}

void TestBatchWindow::onlyTheBatchRightOpensTheWindow_data()
{
    QTest::addColumn<int>("right");
    QTest::newRow("with the right") << 1;
    QTest::newRow("without the right") << 0;
}

void TestBatchWindow::onlyTheBatchRightOpensTheWindow()
{
    QFETCH(int, right);
    // The right is set before the detail window opens, so it holds for the whole visit.
    m_fixture->exec("update kelta_rh.funcionario set req_todos_prod_almoxarifado = :right where username = 'OPERADOR'",
                    {{"right", right}});
    // No steps are needed, since inBatch() itself reports whether Alt+R opened a window. Without
    // the right the key press must open none.
    QCOMPARE(inBatch([](TF_Requisitar_Produto_Lote *) {}), right == 1);
}

// Supplies main() with a QApplication, which the windows need. The moc file is included below
// because the class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestBatchWindow)
#include "tst_batchwindow.moc"
