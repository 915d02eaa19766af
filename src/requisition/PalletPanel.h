#pragma once

#include "requisition/PalletBoxes.h"

#include <QWidget>

class ItemAccounts;
class NumEdit;
class QLabel;
class QLineEdit;
class QToolButton;
class TF_RequisicaoProdutoDetalhe;
class TF_RequisicaoProdutoItem;

// The item window's pallet reading ("Leitura de Pallet"): the user reads or types a
// pallet's code, gives the account, cost object and unit, and every box of the pallet
// becomes one item of the requisition in one action. The fields are not bound to the item
// record; the boxes are written by themselves, all of them or none.
class PalletPanel : public QWidget
{
    Q_OBJECT
public:
    PalletPanel(TF_RequisicaoProdutoItem &window, TF_RequisicaoProdutoDetalhe &detail);

    // Clears the panel for a new reading and carries the remembered cost object and unit in.
    void start();
    // The pallet of a code as read or typed; with `setaDados` the panel shows it.
    bool BuscaPallet(const QString &pallet, bool setaDados);
    // A code delivered by the barcode reader: looked up as read, prefix included.
    void readCode(const QString &code);
    // Writes the pallet's boxes as items and refreshes the item list; false when nothing
    // was written (the user has been told why).
    bool GravaCaixasPallet();
    // Ready for the next pallet: account, cost object and unit stay.
    void LimpaPallet();

    QLineEdit *edPallet;
    QLabel *lbProdutoPallet;
    NumEdit *edtEmpenho;
    QToolButton *b_contaPallet;
    QLabel *lbConta;
    QLineEdit *edObjCustoPallet;
    QToolButton *b_objetoCustoPallet;
    QLabel *lbObjetoCustoPallet;
    QLineEdit *edUnidadePallet;
    QToolButton *b_unidadePallet;
    QLabel *lbValorUnitarioPallet;
    QLabel *lbUsuarioPallet;

private:
    void buildFields();
    void connectHandlers();
    void CarregaProdutoPallet();
    void showNoProduct(const QString &caption);
    void storeBoxes();
    void refreshItems();
    double empresa() const;
    ItemAccounts &accounts() const;
    bool mixed() const { return m_pallet && m_pallet->mixed(); }
    void showPalletNotFound();

    void edPalletExit();
    void edtEmpenhoExit();
    void edObjCustoPalletExit();
    void b_contaPalletClick();
    void b_objetoCustoPalletClick();
    void b_unidadePalletClick();

    TF_RequisicaoProdutoItem &m_window;
    TF_RequisicaoProdutoDetalhe &m_detail;
    PalletBoxes m_pallets;
    // The pallet the field names, as last looked up; none when it names none.
    std::optional<PalletBoxes::Pallet> m_pallet;
    double vValorUnitario = 0;
};
