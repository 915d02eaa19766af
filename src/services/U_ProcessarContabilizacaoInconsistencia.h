#pragma once

#include "platform/db/Dataset.h"
#include "platform/ui/C_Form5.h"

class DataGrid;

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

private:
    DataGrid *m_grid;
};
