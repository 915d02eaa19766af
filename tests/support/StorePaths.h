#pragma once

#include "requisition/U_Requisitar_Produto_Lote.h"

#include "RequisitionScreens.h"
#include "WindowFixture.h"

#include <QCheckBox>

#include <functional>

// One store as a clerk makes it, reached through the windows with the input typed: `store`
// presses the store's key or button (a test may press it again), `inputOnScreen` tells
// whether what the clerk typed or chose is still there.
struct StoreAttempt
{
    std::function<void()> store;
    std::function<bool()> inputOnScreen;
};
using AroundStore = std::function<void(const StoreAttempt &)>;

// Every way the demo data is stored to from the windows, each on a requisition of its own:
// a path opens its windows, types the input, hands the attempt to `around` and then leaves
// its windows without storing anything more.
class StorePaths
{
public:
    StorePaths(WindowFixture &fixture, RequisitionScreens &screens) : m_fixture(fixture), m_screens(screens) {}

    using Path = void (StorePaths::*)(const AroundStore &);

    // Box 1000000002 typed in the item window of requisition 1002, with its account and cost object.
    void typedItem(const AroundStore &around)
    {
        m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
            typeItem(item, "1000000002", "310201", "110");
            around({[item] { QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier); },
                    [item] { return item->isVisible() && item->edNumeroCaixa->text() == "1000000002"; }});
            // The typed item is given up.
            m_fixture.messageBoxes().answerNext(QMessageBox::No);
            if (item->isVisible())
                item->close();
        });
    }

    // Box 1000000020 scanned into leftover requisition 1005.
    void scannedLeftover(const AroundStore &around)
    {
        m_screens.inDetail(1005, [&](TF_RequisicaoProdutoDetalhe *detail) {
            // A failed reading leaves the field clear for the next label: the label is on the box.
            around({[detail] { scanInto(detail, boxLabel("1000000020")); },
                    [detail] { return detail->isVisible() && detail->edtCodigoBarras->isEnabled(); }});
        });
    }

    // Pallet 12345 read in the item window of requisition 1002.
    void pallet(const AroundStore &around)
    {
        m_screens.inNewItem(1002, [&](TF_RequisicaoProdutoItem *item) {
            item->cbPallet->setFocus();
            QTest::keyClick(item->cbPallet, Qt::Key_Space);
            typePallet(item->pnlDadosPallet, {"12345", "310201", "110", QString()});
            around({[item] { QTest::keyClick(item, Qt::Key_S, Qt::ControlModifier); },
                    [item] { return item->isVisible() && item->pnlDadosPallet->edPallet->text() == "12345"; }});
            if (item->isVisible())
                item->close();
        });
    }

    // Every free box of product 2002 requisitioned in batch into requisition 1006.
    void batch(const AroundStore &around)
    {
        m_screens.inDetail(1006, [&](TF_RequisicaoProdutoDetalhe *detail) {
            const ModalWatcher watcher([&](QWidget *window) {
                auto *batch = static_cast<TF_Requisitar_Produto_Lote *>(window);
                // Every chamber, account and cost object; product 2002.
                for (auto [field, text] :
                     {std::pair{batch->edt_Camara, "0"}, std::pair{batch->edt_Produto, "2002"},
                      std::pair{batch->edt_ContaContabil, "0"}, std::pair{batch->edt_ObjetoCusto, "0"}}) {
                    typeInto(field, text);
                    QTest::keyClick(field, Qt::Key_Tab);
                }
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_F9);
                QTest::mouseClick(batch->B_SelecionarTodos_NFS, Qt::LeftButton);
                around({[batch] { QTest::mouseClick(batch->B_Requisitar, Qt::LeftButton); },
                        [batch] { return batch->isVisible() && batch->edt_Produto->text() == "2002"; }});
                if (batch->isVisible())
                    batch->close();
            });
            detail->cxGrid1->view()->setFocus();
            QTest::keyClick(detail->cxGrid1->view(), Qt::Key_R, Qt::AltModifier);
        });
    }

    // A new requisition of warehouse 2 and movement type 501 saved from the detail window.
    void newHeader(const AroundStore &around)
    {
        m_screens.openList();
        whenModal([&](QWidget *window) {
            auto *detail = static_cast<TF_RequisicaoProdutoDetalhe *>(window);
            typeInto(detail->DBEdit1, "2");
            typeInto(detail->DBEdit3, "501");
            around({[detail] { QTest::keyClick(detail->DBEdit3, Qt::Key_S, Qt::ControlModifier); },
                    [detail] { return detail->isVisible() && detail->DBEdit3->text() == "501"; }});
            if (detail->isVisible()) {
                m_fixture.messageBoxes().answerNext(QMessageBox::No);
                detail->close();
            }
        });
        QTest::mouseClick(m_screens.list().B_Novo, Qt::LeftButton);
        m_screens.closeList();
    }

    // Requisition 1002 closed from the list.
    void closed(const AroundStore &around)
    {
        fromList(1002, around, [this] { clickClose(); });
    }

    // Requisition 1001 reopened from the list.
    void reopened(const AroundStore &around)
    {
        fromList(1001, around, [this] { clickClose(); });
    }

    // A new requisition without items, 2000, deleted from the list.
    void deletedHeader(const AroundStore &around)
    {
        m_fixture.exec(
            "insert into kelta_ven.requisicao_produto (id_requisicao_produto, data_movimento, codigo_almoxarifado, "
            "codigo_empresa, codigo_tipo_movimentacao, especie, situacao) values (2000, trunc(sysdate), 2, 1, "
            "501, 'REQ', 'A')");
        fromList(2000, around, [this] {
            m_fixture.messageBoxes().answerNext(QMessageBox::Yes);
            QTest::keyClick(m_screens.list().cxGrid1->view(), Qt::Key_Delete, Qt::ControlModifier);
        });
    }

private:
    void fromList(double requisition, const AroundStore &around, const std::function<void()> &act)
    {
        m_screens.openList();
        TF_RequisicaoProduto &list = m_screens.list();
        QVERIFY(list.MainTable.locate("ID_REQUISICAO_PRODUTO", requisition));
        list.cxGrid1->view()->setFocus();
        around({act, [&list, requisition] {
                    return list.MainTable.field("ID_REQUISICAO_PRODUTO").asFloat() == requisition;
                }});
        m_screens.closeList();
    }

    void clickClose() { QTest::mouseClick(m_screens.list().B_Fechar, Qt::LeftButton); }

    WindowFixture &m_fixture;
    RequisitionScreens &m_screens;
};
