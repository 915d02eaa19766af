#pragma once

#include "framework/C_EntryGrid5.h"
#include "requisition/HeaderChecks.h"

class DataGrid;
class DateField;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class TF_RequisicaoProdutoDetalhe;

// The module's main window: a company's requisitions, filtered by warehouse, situation and
// period; new, changed and deleted through the detail window, closed and reopened here.
class TF_RequisicaoProduto : public TF_EntryGrid5
{
    Q_OBJECT
public:
    explicit TF_RequisicaoProduto(QWidget *parent = nullptr);
    ~TF_RequisicaoProduto() override;

    QComboBox *Combo_Empresa;
    QLineEdit *edtAlmoxarifado;
    QToolButton *btnAlmoxarifado;
    QLabel *lblAlmoxarifado;
    QCheckBox *chbxPeriodo;
    DateField *cxDateInicial;
    DateField *cxDateFinal;
    QCheckBox *ckbAbertas;
    QCheckBox *ckbFechadas;
    QToolButton *B_Fechar;
    DataGrid *cxGrid1;
    TF_RequisicaoProdutoDetalhe *detail();
    // The list's statement: as written for an engine that plans knowing the bound values,
    // else with only the conditions that filter (`warehouse` 0: any warehouse).
    static QStringList listStatement(bool plansWithBoundValues, double warehouse, bool period);

    // The company chosen in the combo (0 when none).
    double chosenCompany() const;

protected:
    void FormShow() override;
    // The filters set to the session's company, every warehouse and the last days, then listed.
    void openMainTable() override;
    void B_LocalizaClick() override;
    void B_NovoClick() override;
    void B_AlteraClick() override;
    void B_ExcluiClick() override;
    void B_PrintClick() override;

private:
    // Stores the situation ("F" closes, "A" reopens) of a requisition; false when refused.
    bool AlteraSituacao(const QString &situacao, double requisicao);

    void buildFilters();
    void buildGrid();
    void setUpMainTable();
    void edtAlmoxarifadoExit();
    void Combo_EmpresaChange();
    void btnAlmoxarifadoClick();
    void B_FecharClick();
    void MainTableAfterInsert(Dataset &header);
    void MainTableBeforePost(Dataset &header);
    // The detail window's field the clerk is to correct.
    QWidget *headerField(HeaderChecks::Refusal::Field field);
    void MainTableAfterScroll();
    // "&Imprimir" of the detail window: the report of the requisition being edited.
    void SpeedButton1Click();
    void storeListedNumbers();

    Dataset Q_Empresa;
    HeaderChecks m_headerChecks;
    TF_RequisicaoProdutoDetalhe *m_detail = nullptr;
};
