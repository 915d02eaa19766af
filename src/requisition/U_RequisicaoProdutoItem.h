#pragma once

#include "framework/C_DetailGrid5.h"
#include "requisition/BoxLookup.h"
#include "requisition/ItemAccounts.h"
#include "requisition/ItemGate.h"

class DBEdit;
class DBRadioGroup;
class DBText;
class QCheckBox;
class QLabel;
class TF_RequisicaoProdutoDetalhe;

// Adds and changes one item of the requisition open in the detail window: the product by
// own box number, by another producer's label (product and weight) or by hand, its weight,
// quantity and unit, and the account and cost object it is charged to. Cost object, unit
// and (for another producer's label) product carry over to the next item of "&Novo".
class TF_RequisicaoProdutoItem : public TF_DetailGrid5, public ItemGate::ItemWindow
{
    Q_OBJECT
public:
    explicit TF_RequisicaoProdutoItem(TF_RequisicaoProdutoDetalhe *detail);

    // VALOR_TOTAL of the item being edited: per kilogram for unit "KG", else per unit.
    void CalculaValor() override;
    // An own box that may leave; with `setaDados` its product, weight, quantity and number
    // fill the item. The box's warehouse always does.
    bool BuscaCaixaPropria(const QString &caixa, bool setaDados);
    // A box of the plant with another producer's label: the newest free box of the product
    // with exactly that weight; with `setaDados` its number fills the item.
    bool BuscaCaixaTerceiro(const QString &codigoProduto, double peso, bool setaDados) override;

    bool isShowing() const override { return isVisible(); }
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

protected:
    void FormShow() override;
    void B_NovoClick() override;

private:
    void buildFields();
    void connectHandlers();
    Dataset &item() const { return *MainTable; }
    Dataset &requisition() const;
    bool itemEditing() const;
    bool inserting() const;
    QString itemText(const QString &column) const;

    void HabilitaOrigem();
    void applyOrigin(bool clickedByUser);
    void CarregaProduto();
    void LimpaProduto();
    QString UnidadeMaterial(double codigoMaterial);
    void applyGroupAccount();
    void takeBox(const BoxLookup::Box &box);
    void forgetProduct();

    void edNumeroCaixaExit();
    void edPesoExit();
    void DBEdit1Exit();
    void edObjCustoExit();
    void b_ProdutoClick();
    void b_unidadeClick();
    void b_objetoClick();
    void b_contaClick();

    TF_RequisicaoProdutoDetalhe *m_detail;
    ItemAccounts m_accounts;
    Query m_product;
    Query m_unit;
    Query m_costObject;

    QString vCodigoProduto;
    QString vCodigoUnidade;
    double vCodigoObjCusto = 0;
    double vCodigoMaterial = 0;
    double vSequencialProduto = 0;
    QString NewCodigoProduto;
    QString OldCodigoProduto;
    QString NewOrigemProduto;
    QString OldOrigemProduto;
};
