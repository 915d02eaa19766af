#pragma once

#include "devices/Rotinas.h"
#include "framework/C_DetailGrid5.h"
#include "platform/db/Dataset.h"
#include "platform/db/Query.h"
#include "platform/serial/ComPort.h"
#include "platform/serial/DataPacket.h"
#include "requisition/BarcodeLayouts.h"
#include "requisition/BoxLookup.h"
#include "requisition/ItemGate.h"
#include "requisition/LeftoverScan.h"
#include "requisition/RequisitionRecords.h"
#include "requisition/RequisitionState.h"

class DBDateEdit;
class DBEdit;
class DBText;
class DataGrid;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QToolButton;
class ReaderPort;
class TF_RequisicaoProdutoItem;

// The editing window of one requisition: its header above (bound to the list window's
// records) and its items below, stored one by one as soon as each is posted.
class TF_RequisicaoProdutoDetalhe : public TF_DetailGrid5
{
    Q_OBJECT
public:
    explicit TF_RequisicaoProdutoDetalhe(QWidget *parent = nullptr);
    ~TF_RequisicaoProdutoDetalhe() override;

    // Binds the header controls to the list window's records.
    void bindHeader(Dataset &header);
    // Translates the statements that opening a requisition runs, ahead of the first one.
    void translateStatementsAhead();
    // The requisition being edited (the list window's current header).
    Dataset &header() const { return *m_header; }
    // May this user requisition boxes in batch (the employee's right)?
    bool batchAllowed() const { return m_batchAllowed; }
    ItemGate &itemGate() { return m_gate; }
    // Reads the requisition's items again, as stored.
    void reopenItems();

    DBDateEdit *cxDBDateEdit1;
    DBEdit *DBEdit1;
    QToolButton *btnAlmoxarifado;
    DBEdit *DBEdit2;
    DBEdit *DBEdit3;
    DBText *DBText3;
    DBEdit *edtOrdemProducao;
    DBEdit *DBEdit4;
    QLabel *lblCodigoBarras;
    QLineEdit *edtCodigoBarras;
    QGroupBox *GroupBox_Status;
    QLabel *L_Status;
    QPlainTextEdit *Memo_Status;

    Dataset qryRequisicaoProdutoItem;
    ComPort ComPortLeitor;
    DataGrid *cxGrid1;
    QToolButton *b_Adiciona;
    QToolButton *b_Modifica;
    QToolButton *b_Exclui;
    QToolButton *B_SelecionarTodos;
    QToolButton *b_RequisitarLote;
    QToolButton *B_Leitor;
    QToolButton *SpeedButton1;
    QAction *SelecionarTodos1;
    QAction *RequisitaremLote1;
    TF_RequisicaoProdutoItem *F_RequisicaoProdutoItem;

    int ImprimeEmpresa = 0;
    // The item as the item window was shown with it.
    ItemGate::ShownItem shownItem;
    // The origin a new item starts with: the origin of the last new item posted.
    QString V_OrigemProduto = RequisitionRecords::origemPropria;
    BoxLookup boxLookup;

    // The box number held in a label, or empty when it holds none (the clerk is told why).
    QString PegaNumeroCaixa(const QString &Codigo);
    void DataPacketLeitorPacket(const QString &Str);

protected:
    void FormShow() override;
    void B_NovoClick() override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildHeader();
    void buildItems();
    void setUpItemQuery();
    // The item rules every posted item passes; a post that only marks the item skips them.
    void qryRequisicaoProdutoItemBeforePost(Dataset &item);
    void applyItem(Dataset &item);
    void readBatchRight();
    void applyEditingState();
    void showApprovalStatus();
    void applyDocumentRule();
    void freezeWhileItems();
    void saveHeaderFirst();
    bool headerIsClosed() const;
    // Scans store items: they need the insert right and a requisition open for change.
    bool takesScans() const;
    // The items of a requisition closed meanwhile (by any terminal) may not change.
    void refuseIfClosed(RequisitionState::ItemChange change);
    int markedItems(int stopAt) const;
    double headerCompany() const;

    void DBEdit1Exit();
    void DBEdit3Exit();
    void edtOrdemProducaoExit();
    void btnAlmoxarifadoClick();
    void btnTipoClick();
    void btnOrdemProducaoClick();
    void setUpBarcodeReading();
    void openProductionOrder();
    // What the checks of a scanned box need of this requisition.
    LeftoverScan::Requisition scannedInto() const;
    void addScannedBox(const QString &box);
    void forgetScannedBox(Dataset &item);
    void readScan();
    void endScan();

    void ConfiguraSobraProducao(bool leftover);
    void b_AdicionaClick();
    void b_ModificaClick();
    void b_ExcluiClick();
    void B_SelecionarTodosClick();
    void b_RequisitarLoteClick();
    void edtCodigoBarrasExit();
    void B_LeitorClick();

    DBText *DBText1;
    DBText *DBText2;
    DBText *DBText4;
    DBText *DBText5;
    QToolButton *btnTipo;
    QToolButton *btnOrdemProducao;

    Dataset Q_BuscaTipoMovimentacao;
    // The production order's products (the leftover boxes must be among them).
    Dataset Q_BuscaOP;
    BarcodeLayouts m_layouts;
    LeftoverScan m_leftoverScan;
    DataPacket DataPacketLeitor;
    ReaderPort *m_reader = nullptr;

    bool Selecionado = false;
    bool sobraProducao = false;
    double codigoTipoMovimentacaoOld = 0;
    double codigoTipoMovimentacaoNew = 0;
    TParametrizacaoPeriferico parametroPeriferico;

    ItemGate m_gate;
    Dataset *m_header = nullptr;
    bool m_batchAllowed = false;
};

extern TF_RequisicaoProdutoDetalhe *F_RequisicaoProdutoDetalhe;
