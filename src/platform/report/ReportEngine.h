#pragma once

#include "platform/report/ReportDocument.h"

#include <QDate>

class ReportSource;

// Lays a report out into pages: the page header and footer on every page, the groups'
// headers and footers where their break field changes, one detail band per row (taller when
// a wrapping text needs more lines), sums per group and for the whole report, and the
// summary after the last row. A band that does not fit on the rest of a page goes to the
// next one, where the headers of the groups that reprint theirs come first.
ReportDocument layOutReport(const ReportLayout &layout, const ReportSource &source,
                            const QDate &printDate = QDate::currentDate());

// The text a value prints as: numbers in `format` (or in their shortest form with a decimal
// comma), dates as dd/MM/yyyy, anything else as text.
QString reportText(const QVariant &value, const QString &format = QString());

// Splits `text` into the lines that fit `width` millimetres in `font`, breaking between
// words where it can and inside a word too long for a line.
QStringList wrapText(const QString &text, const ReportFont &font, qreal width);
// The height of one line of `font`, in millimetres.
qreal lineHeight(const ReportFont &font);
