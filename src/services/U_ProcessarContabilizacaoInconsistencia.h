#pragma once

#include "platform/db/Dataset.h"
#include "platform/report/ReportDocument.h"
#include "platform/ui/C_Form5.h"

class DataGrid;
class QToolButton;

// The inconsistencies that kept the host's on-line accounting from posting, as the
// database recorded them for the error just shown.
class TF_ProcessarContabilizacaoInconsistencia : public TF_Single_Form5
{
    Q_OBJECT
public:
    explicit TF_ProcessarContabilizacaoInconsistencia(QWidget *parent = nullptr);

    Dataset Q_Inconsistencia;
    DataGrid *grid() const { return m_grid; }

    // The current company's name (or "<Todas>") and the period, for the printed listing.
    QString sEmpresaContabil;
    QString sPeriodoContabil;

    QToolButton *B_Imprime;
    // The printed listing, with the whole text of each inconsistency and the company and
    // period as they stand when it prints.
    ReportDocument run() const;

private:
    // Prints the listing straight to the default printer.
    void B_ImprimeClick();

    DataGrid *m_grid;
};
