#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportSource.h"

class DataGrid;
class QWidget;
struct ReportDocument;

// The default listing of a list window's grid ("relatório de conferência"): the grid's
// columns side by side under a title, one line per row. The page turns to landscape when
// the columns do not fit a portrait page; columns that do not fit even then are left out.
class TF_Listagem5
{
public:
    TF_Listagem5(const DataGrid &grid, const QString &title);

    const ReportLayout &layout() const { return m_layout; }
    ReportDocument run() const;
    // Shows the listing in its own preview window.
    void preview(QWidget *parent) const;

private:
    void buildPage(const QString &title);
    void buildColumns();
    // Places a column after the ones already there; false when it does not fit.
    bool addColumn(const QString &caption, const QString &field, qreal width, Qt::Alignment alignment);

    const DataGrid &m_grid;
    DatasetReportSource m_rows;
    ReportLayout m_layout;
    qreal m_nextLeft = 0;
};
