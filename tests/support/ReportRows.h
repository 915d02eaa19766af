#pragma once

#include "platform/report/ReportLayout.h"
#include "platform/report/ReportSource.h"

#include <QList>
#include <QVariantMap>

// Rows written in the test, one map of field values per row.
class RowsSource : public ReportSource
{
public:
    explicit RowsSource(QList<QVariantMap> rows) : m_rows(std::move(rows)) {}
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString &field) const override { return m_rows.at(row).value(field); }

private:
    QList<QVariantMap> m_rows;
};

inline QList<QVariantMap> numberedRows(int count, const QString &group = QStringLiteral("A"))
{
    QList<QVariantMap> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVariantMap{{"GRUPO", group}, {"NOME", QStringLiteral("Item %1").arg(i)}, {"VALOR", double(i)}};
    return rows;
}

// A portrait page with a 20 mm header, a 10 mm footer with "Pag.: n / count" and 5 mm rows:
// 48 rows a page.
inline ReportLayout listLayout()
{
    ReportLayout layout;
    layout.pageHeader.height = 20;
    layout.pageHeader.elements = {ReportElement::label(100, 5, 50, "Título", {14, true}, Qt::AlignRight),
                                  ReportElement::line(18)};
    layout.pageFooter.height = 10;
    layout.pageFooter.elements = {
        ReportElement::line(0), ReportElement::label(150, 1, 10, "Pag.:", {9}),
        ReportElement::system(ReportElement::Kind::PageNumber, 160, 1, 10, {9}, Qt::AlignRight),
        ReportElement::system(ReportElement::Kind::PageCount, 175, 1, 10, {9}, Qt::AlignRight),
        ReportElement::system(ReportElement::Kind::PrintDate, 100, 1, 20, {9})};
    layout.detail.height = 5;
    layout.detail.elements = {ReportElement::field(0, 0, 40, "NOME"),
                              ReportElement::field(50, 0, 30, "VALOR", {}, Qt::AlignRight, "#,0.00;(#,0.00)")};
    layout.summary.height = 6;
    layout.summary.elements = {ReportElement::label(0, 1, 30, "Total Geral"),
                               ReportElement::sum(50, 1, 30, "VALOR", {8, true}, "#,0.00;(#,0.00)")};
    return layout;
}
