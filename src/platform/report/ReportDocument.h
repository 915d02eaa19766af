#pragma once

#include "platform/report/ReportLayout.h"

#include <QImage>
#include <QList>
#include <QPageLayout>
#include <QRectF>
#include <QString>

// One thing printed on a page, at its place in millimetres from the paper's top left corner.
// A text item is one line: wrapped text is laid out as one item per line.
struct ReportItem
{
    enum class Kind { Text, Line, Image };

    Kind kind = Kind::Text;
    QRectF rect;
    QString text;
    ReportFont font;
    Qt::Alignment alignment = Qt::AlignLeft;
    qreal lineWeight = 0;
    QImage image;

    bool operator==(const ReportItem &) const = default;
};

struct ReportPage
{
    QList<ReportItem> items;

    QStringList texts() const;
    // The first text item that reads exactly `text`, or none.
    const ReportItem *findText(const QString &text) const;

    bool operator==(const ReportPage &) const = default;
};

// A laid-out report: what goes on each page, ready to draw on any paint device.
struct ReportDocument
{
    QString name;
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QSizeF paperSize;
    QList<ReportPage> pages;

    int pageCount() const { return int(pages.size()); }
    QPageLayout pageLayout() const;
};
