#include "platform/ui/GridStyle.h"

const GridStyle &GridStyle::Default()
{
    static const GridStyle style{QStringLiteral("Verdana"), 8,
                                 QColor(Qt::white),         QColor(0xF1, 0xF0, 0xED),
                                 QColor(Qt::black),         QColor(0x0A, 0x24, 0x6A),
                                 QColor(Qt::white),         QColor(0xDE, 0xDE, 0xBC),
                                 QColor(0xD4, 0xD0, 0xC8),  QColor(Qt::black)};
    return style;
}

QFont GridStyle::font() const { return QFont(fontFamily, fontPointSize); }

QString GridStyle::styleSheet() const
{
    // Row text colours set per row by the grid's model still win over `color`.
    return QStringLiteral("QTableView { background-color: %1; alternate-background-color: %2; color: %3;"
                          " selection-background-color: %4; selection-color: %5; }"
                          "QHeaderView::section { background-color: %6; border: none;"
                          " border-right: 1px solid #A0A0A0; border-bottom: 1px solid #A0A0A0; padding: 2px 4px; }"
                          "QHeaderView::section:vertical, QLabel#GridFooter { background-color: %7; color: %8; }")
        .arg(oddRows.name(), evenRows.name(), text.name(), selection.name(), selectionText.name(), header.name(),
             footer.name(), footerText.name());
}
