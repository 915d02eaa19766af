#pragma once

#include <QAbstractTableModel>
#include <QColor>
#include <QVariant>

#include <functional>

class Dataset;

// One column of a grid, bound to a field of the dataset by name.
struct GridColumn
{
    QString field;
    QString caption;
    // The narrowest the column gets: a grid widens it to fit its title and values (0: just that).
    int width = 100;
    // Numbers: a DisplayFormat ("#,0.00"); empty shows the plain value.
    QString displayFormat;
    // A check-box column shows `checkedValue` checked and anything else unchecked; a click
    // posts the new value at once.
    bool checkBox = false;
    QVariant checkedValue = QStringLiteral("1");
    QVariant uncheckedValue = QStringLiteral("0");
    // The user may type a new value into the cell; it is posted when the cell is left.
    bool editable = false;
    // An editable number that counts something: never below zero.
    bool amount = false;
};

// A table model over a dataset's visible rows, one model column per GridColumn. Follows the
// dataset: its resets, row changes and current record.
//
// A large dataset reaches the view a batch of rows at a time (canFetchMore / fetchMore, as
// the view scrolls down, and always up to the current record), so the grid paints its first
// rows without laying out all of them. rowCount() counts the rows handed to the view so far;
// whatever means "every row" (counts, footers, walks over the rows) asks the dataset.
class DatasetModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int fetchBatch = 256;

    DatasetModel(Dataset &dataset, QList<GridColumn> columns, QObject *parent = nullptr);

    Dataset &dataset() const { return m_dataset; }
    const QList<GridColumn> &columns() const { return m_columns; }
    // The text colour of a row (an invalid colour keeps the default).
    std::function<QColor(int row)> rowTextColor;
    // Runs before a click on a check box posts its row.
    std::function<void()> beforeCheck;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    // The text a cell shows.
    QString displayText(int row, int column) const;

private:
    // The value for the cell's field: a number typed into a cell arrives as its text.
    QVariant cellValue(const GridColumn &column, int fieldColumn, const QVariant &value) const;
    // The dataset's fields change only when it opens or closes, which resets the rows:
    // each column's field is looked up by name then, not for every cell.
    void findFields();
    int fieldIndex(int column) const;
    int datasetRows() const;
    // Hands the view the rows up to `row` (at least), in whole batches.
    void fetchThrough(int row);

    Dataset &m_dataset;
    QList<GridColumn> m_columns;
    QList<int> m_fieldIndexes;
    bool m_readOnly = false;
    int m_fetched = 0;
};
