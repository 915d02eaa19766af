#pragma once

#include "platform/ui/DatasetModel.h"
#include "platform/ui/GridView.h"

#include <QWidget>

#include <functional>

class QAction;
class QKeyEvent;
class QLabel;

struct GridStyle;

// A grid over a dataset: the view follows the dataset's current record and moves it when
// the user selects a row. Optional footer with the row count under one column.
//
// Cells keep to one line. Each time the rows are read, every column becomes as wide as its
// title and its widest value (among the visible rows and those around them, one fetch batch
// in all; when more rows are read than the screen shows, among the rows on screen first and
// the others once those are painted), no narrower than its declared width and, past that, no wider
// than maxFittedWidth; the last column takes whatever width the grid has to spare. Columns
// too wide for the grid scroll, or, when they fit the window, give up value width (never
// title width) in proportion to what their values need beyond their titles.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    static constexpr int maxFittedWidth = 300;

    explicit DataGrid(QWidget *parent = nullptr);

    void setDataset(Dataset &dataset, const QList<GridColumn> &columns);
    void applyStyle(const GridStyle &style);
    // The width that shows the column's title and every value whole.
    int neededWidth(int column) const;
    // The columns together exactly as wide as the grid, without a horizontal scroll.
    void setColumnsFitWindow(bool fit);
    DatasetModel *model() const { return m_model; }
    QTableView *view() const { return m_view; }

    // Shows the row count with `format` ("Total:,0") in the footer under column `field`.
    void setFooterCount(const QString &field, const QString &format);
    QString footerText() const;

    // The selected column, moved one to the right; from the last back to the first.
    void selectNextColumn();
    int currentColumn() const;

    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    // The grid's own commands, offered as its context menu. While the grid has the focus
    // their keys act on them, ahead of the window's commands with the same keys (Ins adds
    // an item in the grid and a record elsewhere).
    void addCommands(const QList<QAction *> &commands);
    // Does the key belong to one of the grid's enabled commands?
    bool claimsKey(const QKeyEvent &key) const;

    // Called with the column's field name when the user clicks a column title.
    std::function<void(const QString &field)> onTitleClick;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QAction *commandFor(const QKeyEvent &key) const;
    void followDataset();
    void updateFooter();
    using ValuesWidth = int (GridView::*)(int column) const;

    void fitColumns();
    void fitWidths(ValuesWidth valuesWidth);
    int neededWidth(int column, ValuesWidth valuesWidth) const;
    // The fitted widths, stretched or shrunk to the grid's width.
    void arrangeWidths();
    void shrinkValues(QList<int> &widths, int excess) const;
    int lastVisibleColumn() const;

    GridView *m_view;
    QLabel *m_footer;
    DatasetModel *m_model = nullptr;
    QString m_footerField;
    QString m_footerFormat;
    // Each column's width for its title and values, before the grid's width is shared out.
    QList<int> m_fittedWidths;
    bool m_columnsFitWindow = false;
    bool m_fitOfAllRowsPending = false;
};
