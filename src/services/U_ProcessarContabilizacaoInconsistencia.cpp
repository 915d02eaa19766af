#include "services/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/ui/DataGrid.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"

#include <QVBoxLayout>

TF_ProcessarContabilizacaoInconsistencia::TF_ProcessarContabilizacaoInconsistencia(QWidget *parent)
    : TF_Single_Form5(parent),
      Q_Inconsistencia(moduleDatabase()),
      m_grid(new DataGrid(clientArea()))
{
    setObjectName(QStringLiteral("F_ProcessarContabilizacaoInconsistencia"));
    setWindowTitle(QStringLiteral("Inconsistências Contábeis"));
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    resize(885, 560);
    auto *layout = new QVBoxLayout(clientArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_grid);

    Q_Inconsistencia.setSql(QStringList{QStringLiteral("select i.*,"),
                                        QStringLiteral("substr(i.descricao_erro, 1, 250) descricao"),
                                        QStringLiteral("from kelta_fis.inconsistencia_contabilizacao i"),
                                        QStringLiteral("order by i.data,"), QStringLiteral("i.especie")});
    Q_Inconsistencia.open();
    m_grid->setDataset(Q_Inconsistencia,
                       {{QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Empresa"), 76},
                        {QStringLiteral("DATA"), QStringLiteral("Data"), 74},
                        {QStringLiteral("CHAVE"), QStringLiteral("Chave"), 69},
                        {QStringLiteral("ESPECIE"), QStringLiteral("Espécie"), 126},
                        {QStringLiteral("DOCUMENTO"), QStringLiteral("Documento"), 146},
                        {QStringLiteral("DESCRICAO"), QStringLiteral("Descrição"), 380}});
    m_grid->setFooterCount(QStringLiteral("CODIGO_EMPRESA"), QStringLiteral("Total:,0"));

    sEmpresaContabil = NomeEmpresa(EmpresaAtual().toDouble());
    const QString today = DataServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
    sPeriodoContabil = today + QStringLiteral(" a ") + DataServidor().date().toString(QStringLiteral("dd/MM/yyyy"));
}
