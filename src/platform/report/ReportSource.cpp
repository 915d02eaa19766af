#include "platform/report/ReportSource.h"

#include "platform/db/Dataset.h"

int DatasetReportSource::rowCount() const { return m_dataset.isOpen() ? m_dataset.recordCount() : 0; }

QVariant DatasetReportSource::value(int row, const QString &field) const
{
    const int column = m_dataset.fieldIndex(field);
    return column < 0 ? QVariant() : m_dataset.valueAt(row, column);
}
