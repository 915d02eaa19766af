#pragma once

#include <QColor>
#include <QFont>
#include <QString>

// The look of a grid: its font and the colours of its rows, selection, titles and footer.
struct GridStyle
{
    QString fontFamily;
    int fontPointSize;
    QColor oddRows;
    QColor evenRows;
    QColor text;
    // The selected row, whether the grid has the focus or not.
    QColor selection;
    QColor selectionText;
    QColor header;
    // The footer and the row indicator.
    QColor footer;
    QColor footerText;

    // The style sheet `Default` ("Windows Standard") of the requisition list and item grids.
    static const GridStyle &Default();

    QFont font() const;
    // The colours as a Qt style sheet for a DataGrid.
    QString styleSheet() const;
};
