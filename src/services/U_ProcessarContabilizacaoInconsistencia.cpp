#include "services/U_ProcessarContabilizacaoInconsistencia.h"

#include "platform/db/SqlLines.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPrinter.h"
#include "platform/report/ReportSource.h"
#include "platform/ui/DataGrid.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ToolbarStrip.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"

#include <QToolButton>
#include <QVBoxLayout>

namespace {

ReportLayout inconsistencyListing(const QString &company, const QString &period)
{
    const ReportFont header{9, false, true};
    const ReportFont detail{8};
    ReportLayout layout;
    layout.documentName = QStringLiteral("Relação Inconsistências Contabilização");
    layout.pageHeader.height = 38.1;
    layout.pageHeader.elements = {
        ReportElement::label(99.7, 11.4, 97.1, QStringLiteral("Relação Inconsistências Contabilização"), {14, true},
                             Qt::AlignRight),
        ReportElement::line(18.3, 0, 202.1),
        ReportElement::label(0.8, 20.6, 14.0, QStringLiteral("Empresa:"), header),
        ReportElement::label(15.6, 20.6, 113.2, company, header),
        ReportElement::label(2.1, 25.4, 12.7, QStringLiteral("Período:"), header),
        ReportElement::label(15.6, 25.4, 67.7, period, header),
        ReportElement::line(32.8),
        ReportElement::label(0.8, 33.3, 12, QStringLiteral("Empresa"), detail),
        ReportElement::label(13.2, 33.3, 17, QStringLiteral("Data"), detail),
        ReportElement::label(40.2, 33.3, 9, QStringLiteral("Chave"), detail),
        ReportElement::label(49.5, 33.3, 36, QStringLiteral("Espécie"), detail),
        ReportElement::label(86.5, 33.3, 21, QStringLiteral("Documento"), detail),
        ReportElement::label(108.0, 33.3, 85.5, QStringLiteral("Descrição"), detail),
        ReportElement::line(37.3),
    };
    layout.detail.height = 3.7;
    layout.detail.elements = {
        ReportElement::field(0.5, 0, 11.1, QStringLiteral("CODIGO_EMPRESA"), detail, Qt::AlignRight),
        ReportElement::field(13.2, 0, 16.9, QStringLiteral("DATA"), detail),
        ReportElement::field(31.0, 0, 17.5, QStringLiteral("CHAVE"), detail, Qt::AlignRight),
        ReportElement::field(49.2, 0, 36.0, QStringLiteral("ESPECIE"), detail),
        ReportElement::field(86.5, 0, 20.6, QStringLiteral("DOCUMENTO"), detail),
        ReportElement::field(108.0, 0, 85.5, QStringLiteral("DESCRICAO_ERRO"), detail).wrapping(),
    };
    const ReportFont footer{9};
    layout.pageFooter.height = 5.0;
    layout.pageFooter.elements = {
        ReportElement::line(0),
        ReportElement::label(0, 0.8, 60, QStringLiteral("Kelta - Sistemas Corporativos - RB"), footer),
        ReportElement::label(138.4, 0.8, 15, QStringLiteral("Emissão:"), footer),
        ReportElement::system(ReportElement::Kind::PrintDate, 153.7, 0.8, 20, footer),
        ReportElement::label(178.9, 0.8, 10, QStringLiteral("Pag.:"), footer),
        ReportElement::system(ReportElement::Kind::PageNumber, 188.9, 0.8, 8.0, footer, Qt::AlignRight),
    };
    return layout;
}

} // namespace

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

    Q_Inconsistencia.setSql(sqlLines(R"(
        select i.*,
        substr(i.descricao_erro, 1, 250) descricao
        from kelta_fis.inconsistencia_contabilizacao i
        order by i.data,
        i.especie
    )"));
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

    toolbar()->addSeparator();
    B_Imprime = toolbar()->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                     QStringLiteral("Imprimir o relatório"));
    EventGuard::connect(B_Imprime, &QToolButton::clicked, this,
                        &TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick);
}

ReportDocument TF_ProcessarContabilizacaoInconsistencia::run() const
{
    return layOutReport(inconsistencyListing(sEmpresaContabil, sPeriodoContabil),
                        DatasetReportSource(Q_Inconsistencia));
}

// The list is emptied when the window closes: without a printer it can still be kept as PDF.
void TF_ProcessarContabilizacaoInconsistencia::B_ImprimeClick()
{
    const ReportDocument listing = run();
    if (!ReportPrinter::availablePrinter().isNull()) {
        ReportPrinter::printDirectly(listing);
        return;
    }
    const auto answer = MessageService::show({QStringLiteral("Impressão"),
                                              QStringLiteral("Nenhuma impressora está configurada neste computador. "
                                                             "Deseja salvar a relação em PDF?"),
                                              QMessageBox::Question, QMessageBox::Yes | QMessageBox::No});
    if (answer != QMessageBox::Yes)
        return;
    if (const QString file = ReportPrinter::choosePdfFile(this, listing.name); !file.isEmpty())
        ReportPrinter::exportPdf(listing, file);
}
