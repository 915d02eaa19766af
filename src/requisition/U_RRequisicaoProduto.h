#pragma once

#include "framework/C_Print_Form.h"
#include "platform/db/Dataset.h"
#include "platform/report/ReportLayout.h"
#include "platform/report/ReportSource.h"

class QCheckBox;

// Prints requisitions with their items: one requisition per page group with its header
// data, one line per item, totals per requisition and for the report; "Totalizar por
// Produtos" adds a bold subtotal per product within each requisition.
class TF_RRequisicaoProduto : public TF_Print_Form
{
    Q_OBJECT
public:
    explicit TF_RRequisicaoProduto(QWidget *parent = nullptr);

    // The requisition to print; 0 prints those listed under key 3 of KELTA.CLAUSULA_IN.
    double id_requisicao_produto = 0;
    // Company and warehouse filters; 0 for all.
    double codigo_empresa = 0;
    double almoxarifado = 0;

    QCheckBox *cbTotalizarProdutos;
    Dataset Q_Relatorio;
    // The layouts without and with the subtotals per product.
    ReportLayout ppRelatorio;
    ReportLayout ppRelatorioTotal;
    // The layout chosen at the last click.
    const ReportLayout *Relatorio = nullptr;

protected:
    // Both buttons: a preview for B_Visualiza, the default printer for B_Imprime.
    void B_VisualizaClick(QObject *sender) override;
    void B_ImprimeClick(QObject *sender) override { B_VisualizaClick(sender); }

private:
    void openQuery();
    // The chosen layout, with the company's logo.
    ReportLayout printedLayout();
    // Puts the company's logo into the chosen layout, read once per window.
    void loadLogo();

    // The rows of the open query, as the report reads them.
    DatasetReportSource m_rows{Q_Relatorio};
    bool m_logoLoaded = false;
    QImage m_logo;
};

// Shows the report window for `requisition` (0: those listed under key 3) within the
// company and warehouse filters (0: all), and releases it afterwards.
void showRequisitionReport(QWidget *parent, double requisition, double company, double warehouse);
