#include "platform/ui/DatasetModel.h"

#include "platform/db/Dataset.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DisplayFormat.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/TypedValue.h"

DatasetModel::DatasetModel(Dataset &dataset, QList<GridColumn> columns, QObject *parent)
    : QAbstractTableModel(parent),
      m_dataset(dataset),
      m_columns(std::move(columns))
{
    connect(&m_dataset, &Dataset::rowsReset, this, [this] {
        beginResetModel();
        findFields();
        // A new statement starts with one batch again; a change of the same rows keeps
        // what the view had, so that it stays where it was.
        m_fetched = std::min(datasetRows(), std::max({m_fetched, fetchBatch, m_dataset.recNo() + 1}));
        endResetModel();
    });
    connect(&m_dataset, &Dataset::currentChanged, this, [this] { fetchThrough(m_dataset.recNo()); });
    connect(&m_dataset, &Dataset::rowChanged, this, [this](int row) {
        if (row >= 0 && row < rowCount())
            emit dataChanged(index(row, 0), index(row, columnCount() - 1));
    });
    m_fetched = std::min(datasetRows(), fetchBatch);
    findFields();
}

void DatasetModel::findFields()
{
    m_fieldIndexes.clear();
    for (const GridColumn &column : m_columns)
        m_fieldIndexes.append(m_dataset.fieldIndex(column.field));
}

int DatasetModel::datasetRows() const { return m_dataset.isOpen() ? m_dataset.recordCount() : 0; }

int DatasetModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : std::min(m_fetched, datasetRows());
}

bool DatasetModel::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_fetched < datasetRows();
}

void DatasetModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        fetchThrough(m_fetched);
}

void DatasetModel::fetchThrough(int row)
{
    if (row < m_fetched)
        return;
    const int last = std::min(datasetRows(), (row / fetchBatch + 1) * fetchBatch) - 1;
    if (last < m_fetched)
        return;
    beginInsertRows(QModelIndex(), m_fetched, last);
    m_fetched = last + 1;
    endInsertRows();
}

int DatasetModel::columnCount(const QModelIndex &parent) const { return parent.isValid() ? 0 : int(m_columns.size()); }

int DatasetModel::fieldIndex(int column) const { return m_fieldIndexes[column]; }

QString DatasetModel::displayText(int row, int column) const
{
    const int fieldColumn = fieldIndex(column);
    if (fieldColumn < 0)
        return {};
    const QVariant value = m_dataset.valueAt(row, fieldColumn);
    if (value.isNull())
        return {};
    const GridColumn &gridColumn = m_columns[column];
    if (value.typeId() == QMetaType::Double && !gridColumn.displayFormat.isEmpty())
        return DisplayFormat::formatNumber(value.toDouble(), gridColumn.displayFormat);
    Field field(QString(), FieldType::String);
    field.setValue(value);
    return field.asString();
}

QVariant DatasetModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const GridColumn &column = m_columns[index.column()];
    switch (role) {
    case Qt::DisplayRole:
        return column.checkBox ? QVariant() : QVariant(displayText(index.row(), index.column()));
    case Qt::EditRole: {
        const int fieldColumn = fieldIndex(index.column());
        return column.editable && fieldColumn >= 0 ? m_dataset.valueAt(index.row(), fieldColumn) : QVariant();
    }
    case Qt::CheckStateRole: {
        if (!column.checkBox)
            return {};
        const int fieldColumn = fieldIndex(index.column());
        const QVariant value = fieldColumn < 0 ? QVariant() : m_dataset.valueAt(index.row(), fieldColumn);
        return value.toString() == column.checkedValue.toString() ? Qt::Checked : Qt::Unchecked;
    }
    case Qt::ForegroundRole:
        if (rowTextColor) {
            const QColor colour = rowTextColor(index.row());
            if (colour.isValid())
                return colour;
        }
        return {};
    case Qt::TextAlignmentRole: {
        const int fieldColumn = fieldIndex(index.column());
        const bool number = fieldColumn >= 0 && m_dataset.fields()[fieldColumn].type() == FieldType::Float;
        return QVariant::fromValue(Qt::AlignVCenter | (number ? Qt::AlignRight : Qt::AlignLeft));
    }
    default:
        return {};
    }
}

QVariant DatasetModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < m_columns.size())
        return m_columns[section].caption;
    return QAbstractTableModel::headerData(section, orientation, role);
}

Qt::ItemFlags DatasetModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (m_columns[index.column()].checkBox && !m_readOnly)
        flags |= Qt::ItemIsUserCheckable;
    if (m_columns[index.column()].editable && !m_readOnly)
        flags |= Qt::ItemIsEditable;
    return flags;
}

QVariant DatasetModel::cellValue(const GridColumn &column, int fieldColumn, const QVariant &value) const
{
    if (value.typeId() != QMetaType::QString || fieldColumn < 0
        || m_dataset.fields()[fieldColumn].type() != FieldType::Float)
        return value;
    const QVariant number = typedValue(value.toString(), FieldType::Float);
    if (column.amount && number.toDouble() < 0) {
        MessageService::show({QStringLiteral(".:: Advertência ::."),
                              QStringLiteral("\"%1\" não pode ser negativo.").arg(column.caption), QMessageBox::Warning,
                              QMessageBox::Ok});
        abortSilently();
    }
    return number;
}

bool DatasetModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || m_readOnly)
        return false;
    if (role == Qt::EditRole && m_columns[index.column()].editable)
        return EventGuard::run([&] {
            const GridColumn &column = m_columns[index.column()];
            const QVariant typed = cellValue(column, fieldIndex(index.column()), value);
            m_dataset.moveTo(index.row());
            m_dataset.edit();
            m_dataset.setValue(column.field, typed);
            m_dataset.post();
        });
    if (role != Qt::CheckStateRole || !m_columns[index.column()].checkBox)
        return false;
    const GridColumn &column = m_columns[index.column()];
    const bool checked = value.toInt() == Qt::Checked;
    return EventGuard::run([&] {
        m_dataset.moveTo(index.row());
        if (beforeCheck)
            beforeCheck();
        m_dataset.edit();
        m_dataset.setValue(column.field, checked ? column.checkedValue : column.uncheckedValue);
        m_dataset.post();
    });
}
