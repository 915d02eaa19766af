#pragma once

#include "platform/ui/DataControls.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/NumEdit.h"
#include "requisition/PalletPanel.h"
#include "requisition/U_RequisicaoProduto.h"
#include "requisition/U_RequisicaoProdutoDetalhe.h"
#include "requisition/U_RequisicaoProdutoItem.h"
#include "services/U_Datamodule_Library.h"

#include "ModalWatcher.h"
#include "TestDatabase.h"
#include "UserActions.h"

#include <QTableView>
#include <QToolButton>
#include <QtTest>

#include <functional>
#include <memory>

// A 30-position box label: product, box number, factory, weight, production date, check digits.
inline QString boxLabel(const QString &box) { return "2004" + box + "01" + "012500" + "010125" + "00"; }

// A keyboard scanner types the code into the detail's barcode field and ends it with Enter.
inline void scanInto(TF_RequisicaoProdutoDetalhe *detail, const QString &code)
{
    typeInto(detail->edtCodigoBarras, code);
    QTest::keyClick(detail->edtCodigoBarras, Qt::Key_Return);
}

// Dates a demo requisition today: requisition 1002 (warehouse 2, a type that is accounted and
// requires a cost object) then takes the demo's boxes, which were all produced before today.
inline void dateToday(TestDatabase &database, int requisition)
{
    database.exec("update kelta_ven.requisicao_produto set data_movimento = :today where id_requisicao_produto = :id",
                  {{"today", QDate::currentDate()}, {"id", requisition}});
}

// An item's box, account and cost object typed in turn, each field left with Tab.
inline void typeItem(TF_RequisicaoProdutoItem *item, const QString &box, const QString &account,
                     const QString &costObject)
{
    typeInto(item->edNumeroCaixa, box);
    QTest::keyClick(item->edNumeroCaixa, Qt::Key_Tab);
    typeInto(item->DBEdit1, account);
    QTest::keyClick(item->DBEdit1, Qt::Key_Tab);
    typeInto(item->edObjCusto, costObject);
    QTest::keyClick(item->edObjCusto, Qt::Key_Tab);
}

// What a clerk types for a pallet; a null unit is left as the window offers it.
struct PalletInput
{
    QString code;
    QString account;
    QString costObject;
    QString unit;
};
Q_DECLARE_METATYPE(PalletInput)

// The pallet's number, its account (where the movement type asks for one), cost object and
// unit typed in turn.
inline void typePallet(PalletPanel *panel, const PalletInput &input)
{
    typeInto(panel->edPallet, input.code);
    QTest::keyClick(panel->edPallet, Qt::Key_Tab);
    if (panel->edtEmpenho->isEnabled()) {
        typeInto(panel->edtEmpenho, input.account);
        QTest::keyClick(panel->edtEmpenho, Qt::Key_Tab);
    }
    typeInto(panel->edObjCustoPallet, input.costObject);
    QTest::keyClick(panel->edObjCustoPallet, Qt::Key_Tab);
    if (!input.unit.isNull())
        typeInto(panel->edUnidadePallet, input.unit);
}

// The requisition list of company 1 as a clerk opens it, and a requisition of it opened in
// the detail window. The list goes with the object, before the suite's fixture.
class RequisitionScreens
{
public:
    TF_RequisicaoProduto &list() { return *m_list; }

    void openList()
    {
        DataModule_Library->SetEmpresa(1);
        m_list = std::make_unique<TF_RequisicaoProduto>();
        m_list->show();
        QApplication::setActiveWindow(m_list.get());
        QVERIFY(QTest::qWaitForWindowActive(m_list.get()));
    }

    // Opens requisition `requisition` with "Altera", runs `steps` in the detail window and closes it.
    void inDetail(double requisition, const std::function<void(TF_RequisicaoProdutoDetalhe *)> &steps)
    {
        openList();
        QVERIFY(m_list->MainTable.locate("ID_REQUISICAO_PRODUTO", requisition));
        bool ran = false;
        whenModal([&](QWidget *window) {
            auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
            steps(detail);
            ran = true;
            detail->close();
        });
        QTest::mouseClick(m_list->B_Altera, Qt::LeftButton);
        QVERIFY(ran);
    }

    // Adds an item to requisition `requisition` ("Adiciona"), runs `steps` in the item window
    // and leaves it: a window the steps left open is closed without saving.
    void inNewItem(double requisition, const std::function<void(TF_RequisicaoProdutoItem *)> &steps)
    {
        inDetail(requisition, [&](TF_RequisicaoProdutoDetalhe *detail) { inNewItemOf(detail, steps); });
    }

    // Opens item `itemId` of requisition `requisition` ("Modifica"), runs `steps` in the item
    // window and leaves it as inNewItem does.
    void inItem(double requisition, double itemId, const std::function<void(TF_RequisicaoProdutoItem *)> &steps)
    {
        inDetail(requisition, [&](TF_RequisicaoProdutoDetalhe *detail) { inItemOf(detail, itemId, steps); });
    }

    // The same in a detail window already open.
    static void inNewItemOf(TF_RequisicaoProdutoDetalhe *detail,
                            const std::function<void(TF_RequisicaoProdutoItem *)> &steps)
    {
        inItemWindow(steps, [detail] { QTest::mouseClick(detail->b_Adiciona, Qt::LeftButton); });
    }

    // The item's mark ticked with Space in the grid, as a clerk does, then "Modifica".
    static void inItemOf(TF_RequisicaoProdutoDetalhe *detail, double itemId,
                         const std::function<void(TF_RequisicaoProdutoItem *)> &steps)
    {
        Dataset &items = detail->qryRequisicaoProdutoItem;
        QVERIFY(items.locate("ID_REQUISICAO_PRODUTO_ITEM", itemId));
        QTableView *view = detail->cxGrid1->view();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(items.recNo(), 0));
        QTest::keyClick(view, Qt::Key_Space);
        inItemWindow(steps, [detail] { QTest::mouseClick(detail->b_Modifica, Qt::LeftButton); });
    }

    void closeList() { m_list.reset(); }

private:
    static void inItemWindow(const std::function<void(TF_RequisicaoProdutoItem *)> &steps,
                             const std::function<void()> &open)
    {
        bool ran = false;
        whenModal([&](QWidget *window) {
            auto *item = static_cast<TF_RequisicaoProdutoItem *>(window);
            steps(item);
            ran = true;
            if (item->isVisible())
                item->done(QDialog::Rejected);
        });
        open();
        QVERIFY(ran);
    }

    std::unique_ptr<TF_RequisicaoProduto> m_list;
};
