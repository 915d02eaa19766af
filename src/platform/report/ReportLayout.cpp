/*
 * Builds the elements that the report engine lays out, and answers small questions about paper and
 * finished pages. The text-like makers build on `label` and then overwrite the kind, so a change
 * to `label` reaches fields, sums and system texts too. For fields and sums the element's `text`
 * holds the name of the source field, not something to print.
 */
#include "platform/report/ReportLayout.h"

#include "platform/report/ReportDocument.h"

#include <QFont>
#include <QPageSize>

// `metricsOf` caches by size, bold and italic alone; anything else made variable here must join
// its key.
QFont ReportFont::font() const
{
    QFont result(QStringLiteral("Arial"));
    result.setPointSizeF(pointSize);
    result.setBold(bold);
    result.setItalic(italic);
    // Text is measured once and drawn on screens and printers alike.
    result.setHintingPreference(QFont::PreferNoHinting);
    return result;
}

ReportElement ReportElement::label(qreal left, qreal top, qreal width, const QString &text, ReportFont font,
                                   Qt::Alignment alignment)
{
    ReportElement element;
    // The height stays zero because the engine takes it from the font and the number of lines.
    element.rect = QRectF(left, top, width, 0);
    element.text = text;
    element.font = font;
    element.alignment = alignment;
    return element;
}

ReportElement ReportElement::field(qreal left, qreal top, qreal width, const QString &name, ReportFont font,
                                   Qt::Alignment alignment, const QString &format)
{
    ReportElement element = label(left, top, width, name, font, alignment);
    element.kind = Kind::Field;
    element.format = format;
    return element;
}

ReportElement ReportElement::sum(qreal left, qreal top, qreal width, const QString &name, ReportFont font,
                                 const QString &format)
{
    ReportElement element = field(left, top, width, name, font, Qt::AlignRight, format);
    element.kind = Kind::Sum;
    return element;
}

ReportElement ReportElement::system(Kind kind, qreal left, qreal top, qreal width, ReportFont font,
                                    Qt::Alignment alignment)
{
    // The text is left empty, as the engine works it out from the kind.
    ReportElement element = label(left, top, width, QString(), font, alignment);
    element.kind = kind;
    return element;
}

// Here `top` comes before `left`, unlike in the other makers.
ReportElement ReportElement::line(qreal top, qreal left, qreal width, qreal weight)
{
    ReportElement element;
    element.kind = Kind::Line;
    element.rect = QRectF(left, top, width, 0);
    element.lineWeight = weight;
    return element;
}

ReportElement ReportElement::picture(const QRectF &box, const QImage &image)
{
    ReportElement element;
    element.kind = Kind::Image;
    element.rect = box;
    element.image = image;
    return element;
}

QSizeF ReportLayout::paperSize() const
{
    const QSizeF portrait = QPageSize(QPageSize::A4).size(QPageSize::Millimeter);
    // A4 is 210 by 297 mm, so landscape gives 297 by 210. `pageLayout` names the same size and
    // must change along with this.
    return orientation == QPageLayout::Portrait ? portrait : portrait.transposed();
}

QStringList ReportPage::texts() const
{
    QStringList result;
    for (const ReportItem &item : items)
        if (item.kind == ReportItem::Kind::Text)
            result << item.text;
    return result;
}

// The pointer is into `items` and lasts only until that list changes.
const ReportItem *ReportPage::findText(const QString &text) const
{
    for (const ReportItem &item : items)
        if (item.kind == ReportItem::Kind::Text && item.text == text)
            return &item;
    return nullptr;
}

QPageLayout ReportDocument::pageLayout() const
{
    // No margins, since item positions are measured from the paper's corner and already include
    // them.
    return QPageLayout(QPageSize(QPageSize::A4), orientation, QMarginsF(), QPageLayout::Millimeter);
}
