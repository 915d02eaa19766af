#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/ui/C_Form5.h"
#include "requisition/BatchStore.h"
#include "requisition/ItemAccounts.h"
#include "requisition/ItemGate.h"

#include <functional>

class DataGrid;
class NumEdit;
class QLabel;
class QToolButton;
class TF_RequisicaoProdutoDetalhe;

// Requisitions many boxes of one product at once: the user picks a chamber of the
// requisition's warehouse (0: all), a product and optionally the account and cost object
// every new item carries, lists the free boxes, ticks them and presses "&Requisitar". The
// ticked boxes become items of the requisition open in the detail window, stored together:
// all of them or, when one fails, none. The window frees itself when closed.
class TF_Requisitar_Produto_Lote : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_Requisitar_Produto_Lote(TF_RequisicaoProdutoDetalhe *detail);
    ~TF_Requisitar_Produto_Lote() override;

    // Called with false after each item written.
    std::function<void(bool)> OnCommit;

    QToolButton *B_Requisitar;
    QWidget *pnl_Cabecalho;
    NumEdit *edt_Camara;
    NumEdit *edt_Produto;
    NumEdit *edt_ContaContabil;
    NumEdit *edt_ObjetoCusto;
    QToolButton *b_Camara;
    QToolButton *b_Produto;
    QToolButton *b_ContaContabil;
    QToolButton *b_ObjetoCusto;
    QLabel *dbtxt_Camara;
    QLabel *dbtxt_Produto;
    QLabel *dbtxt_ContaContabil;
    QLabel *dbtxt_ObjetoCusto;
    QToolButton *b_executa;
    QToolButton *B_SelecionarTodos_NFS;
    QToolButton *B_DesmarcarTodos_NFS;
    QToolButton *B_InverterSelecao_NFS;
    DataGrid *cxGrid1;
    // The free boxes listed; SEL is the tick.
    Dataset Q_ConsultaGrid;

private:
    void buildHeader();
    void buildGrid();
    void connectHandlers();
    void FormCreate();

    const Dataset &header() const;
    double company() const;
    double warehouse() const;
    // The product's internal key; refuses a product that does not exist.
    double resolveProduct();
    bool ValidaContabilizacao();

    void edt_CamaraExit();
    void edt_ProdutoExit();
    void edt_ContaContabilExit();
    void edt_ObjetoCustoExit();
    void b_CamaraClick();
    void b_ProdutoClick();
    void b_ContaContabilClick();
    void b_ObjetoCustoClick();
    void b_executaClick();
    void B_RequisitarClick();
    void setTicks(const std::function<QVariant(const QVariant &)> &tick);

    // One item per ticked box, in one transaction, each box read again inside it; the grid
    // shows the box that stopped the store, and a failure names it.
    void storeTickedBoxes();
    // The ticked boxes of the list, and the list's row of each.
    QList<BatchStore::Box> tickedBoxes(QList<int> &rows) const;

    TF_RequisicaoProdutoDetalhe *m_detail;
    ItemAccounts m_accounts;
    ItemGate m_gate;
    BatchStore m_store;
    Query Q_Camara;
    Query Q_Produto;
    Query Q_ObjetoCusto;
    Query m_product;
};

extern TF_Requisitar_Produto_Lote *F_Requisitar_Produto_Lote;
