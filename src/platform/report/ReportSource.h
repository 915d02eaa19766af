#pragma once

#include <QString>
#include <QVariant>

class Dataset;

// The rows a report prints, in order. Numbers are doubles, dates QDateTime.
class ReportSource
{
public:
    virtual ~ReportSource() = default;
    virtual int rowCount() const = 0;
    virtual QVariant value(int row, const QString &field) const = 0;
};

// The visible rows of an open dataset.
class DatasetReportSource : public ReportSource
{
public:
    explicit DatasetReportSource(const Dataset &dataset) : m_dataset(dataset) {}
    int rowCount() const override;
    QVariant value(int row, const QString &field) const override;

private:
    const Dataset &m_dataset;
};
