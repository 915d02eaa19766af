#pragma once

#include "platform/report/ReportDocument.h"

#include <QDateTime>

#include <memory>

class ReportSource;

// Lays a report out into pages: the page header and footer on every page, the groups'
// headers and footers where their break field changes, one detail band per row (taller when
// a wrapping text needs more lines), sums per group and for the whole report, and the
// summary after the last row. A band that does not fit on the rest of a page goes to the
// next one, where the headers of the groups that reprint theirs come first; a band taller
// than a page goes on over the next pages, cut between its lines.
ReportDocument layOutReport(const ReportLayout &layout, const ReportSource &source,
                            const QDateTime &printedAt = QDateTime::currentDateTime());

// The same layout done a few rows at a time, so that a viewer can show the first pages
// while the rest is still being laid out. The document holds only finished pages; the
// page-count texts are filled in when the last one is done. The run keeps its own copy of
// the layout, but reads the rows from `source`, which must outlive it.
class ReportLayoutRun
{
public:
    ReportLayoutRun(const ReportLayout &layout, const ReportSource &source,
                    const QDateTime &printedAt = QDateTime::currentDateTime());
    ReportLayoutRun(ReportLayoutRun &&) noexcept;
    ReportLayoutRun &operator=(ReportLayoutRun &&) noexcept;
    ~ReportLayoutRun();

    // Lays out up to `rows` more rows, and after the last one the summary; true once the
    // whole report is laid out.
    bool step(int rows);
    void finish();
    bool isFinished() const;
    const ReportDocument &document() const;

private:
    class Paginator;
    std::unique_ptr<Paginator> m_paginator;
};

// The text a value prints as: numbers in `format` (or in their shortest form with a decimal
// comma), dates as dd/MM/yyyy, anything else as text.
QString reportText(const QVariant &value, const QString &format = QString());

// Splits `text` into the lines that fit `width` millimetres in `font`, breaking between
// words where it can and inside a word too long for a line.
QStringList wrapText(const QString &text, const ReportFont &font, qreal width);
// The height of one line of `font`, in millimetres.
qreal lineHeight(const ReportFont &font);
