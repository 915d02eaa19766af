#pragma once

#include "DatasetModel.h"

#include <QWidget>

#include <functional>

class QLabel;
class QTableView;

// A grid over a dataset: the view follows the dataset's current record and moves it when
// the user selects a row. Optional footer with the row count under one column.
class DataGrid : public QWidget
{
    Q_OBJECT
public:
    explicit DataGrid(QWidget *parent = nullptr);

    void setDataset(Dataset &dataset, const QList<GridColumn> &columns);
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

    // Called with the column's field name when the user clicks a column title.
    std::function<void(const QString &field)> onTitleClick;

private:
    void followDataset();
    void updateFooter();

    QTableView *m_view;
    QLabel *m_footer;
    DatasetModel *m_model = nullptr;
    QString m_footerField;
    QString m_footerFormat;
};
