#pragma once

#include "devices/Rotinas.h"
#include "framework/C_DetailGrid5.h"
#include "platform/serial/ComPort.h"
#include "platform/serial/DataPacket.h"
#include "requisition/BoxLookup.h"
#include "requisition/ItemAccounts.h"
#include "requisition/ItemGate.h"
#include "requisition/ItemMemory.h"

#include <optional>

class DBEdit;
class DBRadioGroup;
class DBText;
class PalletPanel;
class ReaderPort;
class QCheckBox;
class QLabel;
class TF_RequisicaoProdutoDetalhe;

// Adds and changes one item of the requisition open in the detail window: the product by
// own box number, by another producer's label (product and weight) or by hand, its weight,
// quantity and unit, and the account and cost object it is charged to. Cost object, unit
// and (for another producer's label) product carry over to the next item of "&Novo". In
// pallet reading every box of a pallet becomes an item at once (PalletPanel).
class TF_RequisicaoProdutoItem : public TF_DetailGrid5, public ItemGate::ItemWindow
{
    Q_OBJECT
public:
    explicit TF_RequisicaoProdutoItem(TF_RequisicaoProdutoDetalhe *detail);

    // VALOR_TOTAL of the item being edited, by the items' one rule (RequisitionRecords::valorTotal).
    void CalculaValor();
    // An own box that may leave; with `setaDados` its product, weight, quantity and number
    // fill the item. The box's warehouse always does.
    bool BuscaCaixaPropria(const QString &caixa, bool setaDados);
    // A box of the plant with another producer's label: the newest free box of the product
    // with exactly that weight; with `setaDados` its number fills the item.
    bool BuscaCaixaTerceiro(const QString &codigoProduto, double peso, bool setaDados) override;
    // A pallet by its code as read or typed; with `setaDados` the pallet panel shows it.
    bool BuscaPallet(const QString &pallet, bool setaDados);

    QString UnidadeMaterial(double codigoMaterial);
    struct CostObject
    {
        QString descricao;
        bool ativo = false;
    };
    std::optional<CostObject> costObject(const QVariant &codigoObjetoCusto);
    // Null when there is none.
    QVariant costObjectName(double codigoObjetoCusto);
    ItemMemory &memory() { return m_memory; }

    ItemAccounts &accounts() override { return m_accounts; }
    void focusWhenPossible(Field field) override;

    DBRadioGroup *rgOrigemProduto;
    QCheckBox *cbPallet;
    QLabel *lblCaixa;
    DBEdit *edNumeroCaixa;
    QLabel *lblProduto;
    DBEdit *edCodigoProduto;
    QToolButton *b_Produto;
    DBEdit *DBEdit1;
    QToolButton *b_conta;
    DBText *DBText1;
    DBEdit *edObjCusto;
    QToolButton *b_objeto;
    QLabel *lblPeso;
    DBEdit *edPeso;
    DBEdit *edUnidade;
    QToolButton *b_unidade;
    QLabel *lblQuantidade;
    DBEdit *edQuantidade;
    QWidget *pnlDadosCaixa;
    PalletPanel *pnlDadosPallet;
    QToolButton *B_Leitor;
    ComPort ComPortLeitor;

    // A code from the barcode reader: a pallet in pallet reading, else a box label.
    void DataPacketLeitorPacket(const QString &Str);

protected:
    void FormShow() override;
    void B_NovoClick() override;
    void B_GravaClick() override;
    bool confirmClose() override;
    void hideEvent(QHideEvent *event) override;

private:
    void buildFields();
    void connectHandlers();
    // The detail's item list, which this window edits: also while it is not shown, when a
    // scanned box's item passes the item rules without the window.
    Dataset &item() const;
    Dataset &requisition() const;
    bool itemEditing() const;
    bool inserting() const;
    QString itemText(const QString &column) const;

    bool palletReading() const;
    void cbPalletClick();
    void HabilitaOrigem();
    void applyOrigin(bool clickedByUser);
    void CarregaProduto();
    void LimpaProduto();
    void applyGroupAccount();
    void applyRememberedValues();
    void storeAndStartNext();
    void takeBox(const BoxLookup::Box &box);

    void edNumeroCaixaExit();
    void edPesoExit();
    void DBEdit1Exit();
    void edObjCustoExit();
    void b_ProdutoClick();
    void b_unidadeClick();
    void b_objetoClick();
    void b_contaClick();
    void B_LeitorClick();

    TF_RequisicaoProdutoDetalhe *m_detail;
    ItemAccounts m_accounts;
    Query m_product;
    Query m_unit;
    Query m_costObject;
    DataPacket DataPacketLeitor;
    ReaderPort *m_reader;
    TParametrizacaoPeriferico parametroPeriferico;

    ItemMemory m_memory;
    QString NewCodigoProduto;
    QString OldCodigoProduto;
    QString NewOrigemProduto;
    QString OldOrigemProduto;
};
