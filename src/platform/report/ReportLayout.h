#pragma once

#include <QImage>
#include <QList>
#include <QMarginsF>
#include <QPageLayout>
#include <QRectF>
#include <QString>

class QFont;

// The type of a report's text: Arial at a size in points, plain, bold or italic.
struct ReportFont
{
    qreal pointSize = 8;
    bool bold = false;
    bool italic = false;

    QFont font() const;
    bool operator==(const ReportFont &) const = default;
};

// One thing a band prints. Positions are millimetres from the band's top left corner; a
// width of 0 spans the band. Text elements are one line high unless they wrap, in which
// case the band grows with the lines they need.
struct ReportElement
{
    enum class Kind {
        Label,         // `text` as it is
        Field,         // the current row's value of field `text`, in `format` when a number
        Sum,           // the sum of field `text` over the band's scope (its group, or the report)
        PageNumber,    // the page's number
        PageCount,     // the number of pages of the report
        PrintDate,     // the date of printing, short format
        PrintDateTime, // the date and time of printing
        Line,          // a horizontal line of `lineWeight` points
        Image,         // `image` stretched to the box
    };

    Kind kind = Kind::Label;
    QRectF rect;
    QString text;
    QString format;
    Qt::Alignment alignment = Qt::AlignLeft;
    ReportFont font;
    bool wraps = false;
    qreal lineWeight = 0.75;
    QImage image;

    static ReportElement label(qreal left, qreal top, qreal width, const QString &text, ReportFont font = {},
                               Qt::Alignment alignment = Qt::AlignLeft);
    static ReportElement field(qreal left, qreal top, qreal width, const QString &name, ReportFont font = {},
                               Qt::Alignment alignment = Qt::AlignLeft, const QString &format = QString());
    static ReportElement sum(qreal left, qreal top, qreal width, const QString &name, ReportFont font,
                             const QString &format);
    static ReportElement system(Kind kind, qreal left, qreal top, qreal width, ReportFont font = {},
                                Qt::Alignment alignment = Qt::AlignLeft);
    static ReportElement line(qreal top, qreal left = 0, qreal width = 0, qreal weight = 0.75);
    static ReportElement picture(const QRectF &box, const QImage &image);

    // A text that wraps on as many lines as it needs.
    ReportElement &wrapping()
    {
        wraps = true;
        return *this;
    }
};

// A horizontal strip of the page: its height in millimetres and what it prints.
struct Band
{
    qreal height = 0;
    QList<ReportElement> elements;

    bool isEmpty() const { return height <= 0 && elements.isEmpty(); }
};

// Rows with the same value of `breakField` (in a row after row order) form a group.
struct ReportGroup
{
    QString breakField;
    // Each group after the first begins on a new page.
    bool startsNewPage = false;
    // The header is printed again at the top of every following page of the group.
    bool reprintsHeader = false;
    Band header;
    Band footer;
};

// A band report: page header and footer, groups from the outermost in, one detail band per
// row and a summary after the last row, on A4 paper with margins in millimetres.
struct ReportLayout
{
    QString documentName = QStringLiteral("Report");
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins{6.35, 6.35, 6.35, 19.05};
    Band pageHeader;
    Band pageFooter;
    QList<ReportGroup> groups;
    Band detail;
    Band summary;

    // Paper size in millimetres as the page is turned.
    QSizeF paperSize() const;
    // The width between the margins, which bands span.
    qreal bandWidth() const { return paperSize().width() - margins.left() - margins.right(); }
};
