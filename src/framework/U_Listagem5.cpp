#include "framework/U_Listagem5.h"

#include "framework/U_Preview.h"
#include "platform/db/Dataset.h"
#include "platform/report/ReportEngine.h"
#include "platform/ui/DataGrid.h"
#include "services/DatabaseHelpers.h"

#include <QHeaderView>
#include <QTableView>

namespace {

// Grid widths are screen pixels at 96 per inch.
constexpr qreal millimetresPerPixel = 25.4 / 96;
constexpr qreal titleBandHeight = 22;
constexpr qreal columnTitleTop = 18;
constexpr qreal detailHeight = 4;
const ReportFont detailFont{8};
// Keeps a number aligned right off the text of the column beside it.
constexpr qreal cellPadding = 1;

} // namespace

TF_Listagem5::TF_Listagem5(const DataGrid &grid, const QString &title) : m_grid(grid), m_rows(grid.model()->dataset())
{
    m_layout.documentName = title;
    m_layout.margins = QMarginsF(10, 10, 10, 10);
    buildPage(title);
    buildColumns();
}

void TF_Listagem5::buildPage(const QString &title)
{
    // The logo is read once per listing; without one the box stays empty.
    m_layout.pageHeader.height = titleBandHeight;
    m_layout.pageHeader.elements = {ReportElement::picture(QRectF(0, 0, 40, 15), LogotipoEmpresa()),
                                    ReportElement::label(0, 4, 0, title, {14}, Qt::AlignRight)};
    m_layout.pageFooter.height = 6;
    m_layout.detail.height = detailHeight;
}

void TF_Listagem5::buildColumns()
{
    const Dataset &dataset = m_grid.model()->dataset();
    const QList<GridColumn> &columns = m_grid.model()->columns();
    for (int column = 0; column < columns.size(); ++column) {
        const Field *field = dataset.findField(columns[column].field);
        const Qt::Alignment alignment = field && field->type() == FieldType::Float ? Qt::AlignRight : Qt::AlignLeft;
        const int pixels = m_grid.view()->columnWidth(column);
        addColumn(columns[column].caption, columns[column].field,
                  (pixels > 0 ? pixels : columns[column].width) * millimetresPerPixel, alignment);
    }
    // The footer stands where the page ends, portrait or landscape.
    const qreal right = m_layout.bandWidth();
    m_layout.pageFooter.elements = {
        ReportElement::label(0, 1, 80, QStringLiteral(" KELTA - Sistemas Corporativos"), {9}),
        ReportElement::label(right - 82, 1, 15, QStringLiteral("Emissão:"), {9}),
        ReportElement::system(ReportElement::Kind::PrintDateTime, right - 66, 1, 35, {9}),
        ReportElement::label(right - 30, 1, 15, QStringLiteral("Página:"), {9}),
        ReportElement::system(ReportElement::Kind::PageNumber, right - 15, 1, 15, {9}, Qt::AlignRight)};
}

bool TF_Listagem5::addColumn(const QString &caption, const QString &field, qreal width, Qt::Alignment alignment)
{
    const qreal left = m_nextLeft;
    if (left + width > m_layout.bandWidth() && m_layout.orientation == QPageLayout::Portrait)
        m_layout.orientation = QPageLayout::Landscape;
    if (left + width > m_layout.bandWidth())
        return false;
    const qreal textLeft = left + cellPadding;
    const qreal textWidth = width - 2 * cellPadding;
    m_layout.pageHeader.elements << ReportElement::label(textLeft, columnTitleTop, textWidth, caption, {8, true},
                                                         alignment);
    m_layout.detail.elements << ReportElement::field(textLeft, 0, textWidth, field, detailFont, alignment);
    m_nextLeft = left + width;
    return true;
}

ReportDocument TF_Listagem5::run() const { return layOutReport(m_layout, m_rows); }

void TF_Listagem5::preview(QWidget *parent) const
{
    TF_Preview preview(parent);
    preview.Execute([this] { return ReportLayoutRun(m_layout, m_rows); });
}
