/*
 * Lays out and prints requisitions with their items. The helper functions build the bands from
 * which the constructor assembles two layouts, with and without product subtotals. A click runs
 * the query, picks one of them and hands the preview or the printer a copy that carries the logo
 * and a document name. The rows are read through m_rows from the open query, so it has to stay
 * open until the output is done. showRequisitionReport is the way in: it sets the filters, which
 * are read at every click.
 */
#include "requisition/U_RRequisicaoProduto.h"

#include "framework/U_Preview.h"
#include "platform/db/SqlLines.h"
#include "platform/report/ReportEngine.h"
#include "platform/report/ReportPrinter.h"
#include "platform/ui/ModalRun.h"
#include "requisition/RequisitionRecords.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"

#include <QCheckBox>
#include <QScopeGuard>

namespace {

// The part after the semicolon formats negative values, which print in parentheses instead of with
// a minus sign.
const QString amount = QStringLiteral("#,0.00;(#,0.00)");

ReportFont arial(qreal points, bool bold = false) { return ReportFont{points, bold, false}; }

// The picture has to remain the first element, because printedLayout puts the logo into
// elements.first(); here it is only an empty box. P_EMPRESA and P_ALMOXARIFADO are not stored data
// but texts the query derives from its own filter parameters, the same on every row.
Band pageHeader()
{
    Band band{27.5, {}};
    band.elements = {
        ReportElement::picture(QRectF(1.9, 0.5, 42.3, 16.4), QImage()),
        ReportElement::label(228.6, 11.4, 53.4, QStringLiteral("Requisição - Detalhes"), arial(14, true),
                             Qt::AlignRight),
        ReportElement::label(8.6, 19.1, 10.5, QStringLiteral("Empresa:"), arial(7), Qt::AlignRight),
        ReportElement::field(20.4, 18.8, 137.6, QStringLiteral("P_EMPRESA"), arial(7)),
        ReportElement::label(4.2, 22.8, 14.8, QStringLiteral("Almoxarifado:"), arial(7), Qt::AlignRight),
        ReportElement::field(20.1, 22.5, 137.8, QStringLiteral("P_ALMOXARIFADO"), arial(7)),
        ReportElement::line(26.5),
    };
    return band;
}

// One column of the item table. requisitionHeader takes the title from it and itemLine the value,
// so changing an entry moves both together.
struct Column
{
    const char *title;
    const char *field;
    qreal left;
    qreal width;
    Qt::Alignment alignment;
    // Chooses the number format of the value; when false the field gets an empty format.
    bool amount;
};

// The field names have to match columns selected by Q_Relatorio. The positions of PESO, QUANTIDADE
// and VALOR_TOTAL are repeated in totals, so moving one of these columns means moving its sum as
// well.
const Column itemColumns[] = {
    {"Produto", "PRODUTO", 1.3, 12.2, Qt::AlignRight, false},
    {"Descrição", "DESCRICAO", 14.6, 50.3, Qt::AlignLeft, false},
    {"Objeto de Custo", "CODIGO_OBJETO_CUSTO", 73.8, 17.2, Qt::AlignRight, false},
    {"Nome", "DESCRICAO_OBJETO", 92.3, 41.8, Qt::AlignLeft, false},
    {"Unidade Medida", "CODIGO_UNIDADE_DIGITADA", 141.8, 17.2, Qt::AlignRight, false},
    {"Peso", "PESO", 162.2, 20.6, Qt::AlignRight, true},
    {"Quantidade", "QUANTIDADE", 186.0, 20.1, Qt::AlignRight, true},
    {"Valor Unitário", "VALOR_UNITARIO", 210.9, 19.6, Qt::AlignRight, true},
    {"Valor Total", "VALOR_TOTAL", 234.2, 18.8, Qt::AlignRight, true},
    {"Usuário", "USUARIO", 256.1, 17.2, Qt::AlignLeft, false},
};

Band requisitionHeader()
{
    const ReportFont label = arial(10, true);
    const ReportFont value = arial(10);
    // One caption and value pair: the caption is right-aligned within the first 36 units and the
    // value starts at 36.8, which lines up all rows built this way.
    auto line = [&](qreal top, const QString &caption, const QString &field, qreal width) {
        return QList<ReportElement>{ReportElement::label(0, top, 36.0, caption, label, Qt::AlignRight),
                                    ReportElement::field(36.8, top, width, field, value)};
    };
    Band band{34.9, {}};
    band.elements << line(0.5, QStringLiteral("Código:"), QStringLiteral("ID_REQUISICAO_PRODUTO"), 17.2)
                  << line(5.3, QStringLiteral("Data Movimento"), QStringLiteral("DATA_MOVIMENTO"), 22.5)
                  << line(10.1, QStringLiteral("Almoxarifado:"), QStringLiteral("ALMOXARIFADO"), 83.1)
                  << line(14.8, QStringLiteral("Documento:"), QStringLiteral("DOCUMENTO"), 17.2)
                  << line(19.6, QStringLiteral("Tipo Movimentação:"), QStringLiteral("MOVIMENTACAO"), 83.1)
                  << ReportElement::label(123.4, 19.6, 20.0, QStringLiteral("Espécie:"), label, Qt::AlignRight)
                  << ReportElement::field(144.5, 19.6, 17.2, QStringLiteral("ESPECIE_RELACIONADA"), value)
                  << line(24.3, QStringLiteral("Observação:"), QStringLiteral("OBSERVACAO"), 139.7)
                  << ReportElement::line(29.9) << ReportElement::line(34.7);
    // A right-aligned title longer than its column extends to the left, into the space before it.
    constexpr qreal titleOverhang = 8;
    for (const Column &column : itemColumns) {
        // Only the left edge moves; the width grows by the same amount, so the right edge stays on
        // the column's. Peso (162.2, width 20.6) gets a title from 154.2 with width 28.6, both
        // ending at 182.8. Produto, at 1.3, stops at the page edge: it starts at 0 and is 13.5
        // wide.
        const qreal left = column.alignment == Qt::AlignRight ? qMax(0.0, column.left - titleOverhang) : column.left;
        band.elements << ReportElement::label(left, 31.0, column.left + column.width - left,
                                              QString::fromUtf8(column.title), arial(8), column.alignment);
    }
    return band;
}

Band itemLine()
{
    Band band{3.44, {}};
    for (const Column &column : itemColumns)
        band.elements << ReportElement::field(column.left, 0, column.width, QString::fromUtf8(column.field), arial(8),
                                              column.alignment, column.amount ? amount : QString());
    return band;
}

// A line and the sums of weight, quantity and total value, after `caption` when it has one.
Band totals(qreal height, const QString &caption, qreal captionLeft, bool bold)
{
    Band band{height, {ReportElement::line(0.3)}};
    if (!caption.isEmpty())
        band.elements << ReportElement::label(captionLeft, 1.0, 30, caption, arial(8, bold));
    // Each sum ends exactly where its column ends but starts further left, leaving room for longer
    // numbers. For PESO, 161.9 + 20.9 and 162.2 + 20.6 both give 182.8.
    band.elements << ReportElement::sum(161.9, 1.0, 20.9, QStringLiteral("PESO"), arial(8, bold), amount)
                  << ReportElement::sum(185.5, 1.0, 20.6, QStringLiteral("QUANTIDADE"), arial(8, bold), amount)
                  << ReportElement::sum(232.6, 1.0, 20.4, QStringLiteral("VALOR_TOTAL"), arial(8, bold), amount);
    return band;
}

Band pageFooter()
{
    const ReportFont font = arial(9);
    return Band{6.0,
                {ReportElement::line(0),
                 ReportElement::label(0, 1.0, 60, QStringLiteral("Kelta - Sistemas Corporativos - RB"), font),
                 ReportElement::label(223.6, 1.0, 15, QStringLiteral("Emissão:"), font),
                 ReportElement::system(ReportElement::Kind::PrintDate, 238.9, 1.0, 20, font),
                 ReportElement::label(264.1, 1.0, 9, QStringLiteral("Pag.:"), font),
                 ReportElement::system(ReportElement::Kind::PageNumber, 273.0, 1.0, 9.0, font, Qt::AlignRight)}};
}

// The groups are added from the outside in: requisition first, then product. `perProduct` does two
// things: it adds the inner group and it turns the requisition and general totals bold.
ReportLayout requisitionLayout(bool perProduct)
{
    ReportLayout layout;
    layout.orientation = QPageLayout::Landscape;
    layout.pageHeader = pageHeader();
    layout.pageFooter = pageFooter();
    ReportGroup requisition;
    requisition.breakField = QStringLiteral("ID_REQUISICAO_PRODUTO");
    requisition.startsNewPage = true;
    requisition.reprintsHeader = true;
    requisition.header = requisitionHeader();
    requisition.footer = totals(5.0, QStringLiteral("Total Requisição"), 5.0, perProduct);
    layout.groups << requisition;
    if (perProduct) {
        ReportGroup product;
        // The break is on the description, the field the query sorts by within a requisition, so
        // equal descriptions arrive together and get one subtotal.
        product.breakField = QStringLiteral("DESCRICAO");
        product.footer = totals(8.2, QString(), 0, true);
        layout.groups << product;
    }
    layout.detail = itemLine();
    layout.summary = totals(5.0, QStringLiteral("Total Geral"), 2.9, perProduct);
    return layout;
}

} // namespace

TF_RRequisicaoProduto::TF_RRequisicaoProduto(QWidget *parent)
    : TF_Print_Form(parent),
      Q_Relatorio(moduleDatabase()),
      ppRelatorio(requisitionLayout(false)),
      ppRelatorioTotal(requisitionLayout(true))
{
    setObjectName(QStringLiteral("F_RRequisicaoProduto"));
    setWindowTitle(QStringLiteral("Relatório Requisição de Produtos"));
    resize(327, 102 + 37);
    cbTotalizarProdutos = new QCheckBox(QStringLiteral("Totalizar por Produtos"), clientArea());
    cbTotalizarProdutos->setObjectName(QStringLiteral("cbTotalizarProdutos"));
    cbTotalizarProdutos->move(24, 24);
    cbTotalizarProdutos->adjustSize();
    cbTotalizarProdutos->setChecked(false);

    // The ORDER BY has to start with the break fields of the groups, requisition and then
    // description, or a group would be split into several. Company and warehouse 0 compare the
    // column with itself and so filter nothing. Items are inner-joined, so a requisition without
    // items does not print, while the outer joins keep items that have no cost object or lot.
    Q_Relatorio.setSql(sqlLines(R"(
        SELECT /*PRG# 8297*/ r.id_requisicao_produto,
               r.data_movimento,
               r.codigo_almoxarifado || ' - ' || a.nome almoxarifado,
               r.documento,
               r.codigo_tipo_movimentacao || ' - ' || t.descricao movimentacao,
               t.especie_relacionada,
               r.observacao,
               CAST(l.numero_caixa AS VARCHAR2(100)) numero_caixa,
               i.id_lote_entrada, i.id_requisicao_produto_item, i.sequencial_produto, i.codigo_objeto_custo,
               i.peso, i.quantidade, i.codigo_unidade_digitada, i.valor_unitario, i.usuario, i.valor_total,
               p.codigo_produto produto,
               p.descricao,
               o.descricao descricao_objeto,
               decode(:codigo_empresa,0,'0 - <Todas>', :codigo_empresa || ' - ' || (SELECT razao_social FROM  kelta_fis.empresa WHERE codigo_empresa = :codigo_empresa)) p_empresa,
               decode(:almoxarifado,0, '0 - <Todos>', :almoxarifado || ' - ' || (SELECT a.nome FROM kelta_mat.almoxarifado a  WHERE a.codigo_almoxarifado = :almoxarifado)) p_almoxarifado
          FROM kelta_ven.requisicao_produto r
          JOIN kelta_ven.requisicao_produto_item i ON r.id_requisicao_produto = i.id_requisicao_produto
          JOIN kelta_ven.produto p ON p.sequencial_produto = i.sequencial_produto
          JOIN kelta_mat.almoxarifado a ON a.codigo_almoxarifado = r.codigo_almoxarifado
          JOIN kelta_mat.tipo_movimentacao t ON r.codigo_tipo_movimentacao = t.codigo_tipo_movimentacao
          LEFT JOIN kelta_ger.objeto_custo o ON o.codigo_objeto_custo = i.codigo_objeto_custo
          LEFT JOIN kelta_pcp.lote_entrada l ON i.id_lote_entrada = l.id_lote_entrada
         WHERE ((:id_requisicao_produto = 0)  and (i.id_requisicao_produto in (select numero from kelta.clausula_in where chave = 3))
            or  (i.id_requisicao_produto = :id_requisicao_produto))
           AND r.codigo_empresa           = decode(:codigo_empresa, 0, r.codigo_empresa, :codigo_empresa)
           AND r.codigo_almoxarifado      = DECODE(:almoxarifado, 0, r.codigo_almoxarifado, :almoxarifado)
         ORDER BY r.id_requisicao_produto, p.descricao, o.descricao
    )"));
}

void TF_RRequisicaoProduto::openQuery()
{
    // Closed first so that each click reads the data afresh with the current filters.
    Q_Relatorio.close();
    Q_Relatorio.setParam(QStringLiteral("id_requisicao_produto"), id_requisicao_produto);
    Q_Relatorio.setParam(QStringLiteral("codigo_empresa"), codigo_empresa);
    Q_Relatorio.setParam(QStringLiteral("almoxarifado"), almoxarifado);
    Q_Relatorio.open();
}

void TF_RRequisicaoProduto::B_VisualizaClick(QObject *sender)
{
    openQuery();
    // Closes the query on every way out, including an exception from the preview or the printer.
    // The guard is declared before the preview, so the preview is destroyed while the query is
    // still open.
    const auto closed = qScopeGuard([this] { Q_Relatorio.close(); });
    // Has to be set before printedLayout, which dereferences it; until the first click it is null.
    Relatorio = cbTotalizarProdutos->isChecked() ? &ppRelatorioTotal : &ppRelatorio;
    // Both buttons arrive here, and the sender alone tells them apart: everything but B_Visualiza
    // prints directly. The preview gets a function that builds the run, not a finished one.
    if (sender == B_Visualiza) {
        TF_Preview preview(this);
        preview.Execute([this] { return ReportLayoutRun(printedLayout(), m_rows); });
    } else {
        ReportPrinter::printDirectly(layOutReport(printedLayout(), m_rows));
    }
}

ReportLayout TF_RRequisicaoProduto::printedLayout()
{
    loadLogo();
    // Works on a copy, so the two layouts built by the constructor keep their empty picture and
    // take no document name. Requisition 123 is named "Requisicao-123"; a printed list is
    // "Requisicoes".
    ReportLayout layout = *Relatorio;
    layout.pageHeader.elements.first().image = m_logo; // the logo comes first
    // The print job and the PDF file say what they hold.
    layout.documentName = id_requisicao_produto > 0
        ? QStringLiteral("Requisicao-") + RequisitionRecords::codeText(id_requisicao_produto)
        : QStringLiteral("Requisicoes");
    return layout;
}

void TF_RRequisicaoProduto::loadLogo()
{
    if (m_logoLoaded)
        return;
    // Set before the read, so a missing or failing logo is asked for only once per window and not
    // again at every click.
    m_logoLoaded = true;
    // No logo, or one that cannot be read, leaves the box empty.
    m_logo = LogotipoEmpresa();
}

void showRequisitionReport(QWidget *parent, double requisition, double company, double warehouse)
{
    // The window lives on the stack, so it is destroyed when the modal run returns. The three
    // filters have to be in place before that run starts.
    TF_RRequisicaoProduto report(parent);
    report.id_requisicao_produto = requisition;
    report.codigo_empresa = company;
    report.almoxarifado = warehouse;
    execReturningFocus(report);
}
