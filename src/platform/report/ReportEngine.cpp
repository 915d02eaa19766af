/*
 * Turns the rows of a source into pages of items placed in millimetres, and values into printable
 * lines of text. `step` feeds rows to `layOutRow`, which closes the groups that broke, opens the
 * new ones, adds the row to the sums and places the detail band; after the last row `endReport`
 * prints the summary and fills in the page counts. Bands go down the open page at `m_y`, and
 * `endPage` moves that page into the document. Heights and printed lines both come from
 * `wrapText`, so a change to how text wraps alters where pages break.
 */
#include "platform/report/ReportEngine.h"

#include "platform/report/ReportSource.h"
#include "platform/ui/DisplayFormat.h"

#include <QDateTime>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>

#include <limits>

namespace {

// Text is measured at a printer's resolution, so that the lines break alike everywhere.
constexpr qreal measuringDotsPerMm = 1200 / 25.4;

// The one-pixel image serves only as a device of the measuring resolution: 1200 / 25.4 is about
// 47.244 dots per millimetre, set as 47244 per metre. The key holds all that varies in
// `ReportFont::font()`. The reference points into the cache, which a later insert may rearrange,
// so use it at once and do not keep it.
const QFontMetricsF &metricsOf(const ReportFont &font)
{
    static QImage device = [] {
        QImage image(1, 1, QImage::Format_RGB32);
        image.setDotsPerMeterX(qRound(measuringDotsPerMm * 1000));
        image.setDotsPerMeterY(qRound(measuringDotsPerMm * 1000));
        return image;
    }();
    static QHash<QString, QFontMetricsF> cache;
    const QString key = QStringLiteral("%1/%2/%3").arg(font.pointSize).arg(font.bold).arg(font.italic);
    auto found = cache.find(key);
    if (found == cache.end())
        found = cache.insert(key, QFontMetricsF(font.font(), &device));
    return *found;
}

qreal widthOf(const QString &text, const ReportFont &font)
{
    return metricsOf(font).horizontalAdvance(text) / measuringDotsPerMm;
}

// Breaks a word too long for a line into pieces that fit.
QStringList splitWord(const QString &word, const ReportFont &font, qreal width)
{
    QStringList pieces;
    QString piece;
    for (QChar c : word) {
        // A piece takes its first character whatever the width, so a width below one character
        // gives pieces of one character and no empty ones. At least one piece is returned, which
        // `wrapText` relies on.
        if (!piece.isEmpty() && widthOf(piece + c, font) > width) {
            pieces << piece;
            piece.clear();
        }
        piece += c;
    }
    pieces << piece;
    return pieces;
}

} // namespace

// One page is open from construction until `endReport`; it lives in `m_page` and is not yet part
// of `document()`.
class ReportLayoutRun::Paginator
{
public:
    Paginator(const ReportLayout &layout, const ReportSource &source, const QDateTime &printedAt)
        : m_layout(layout),
          m_source(source),
          m_printedAt(printedAt),
          m_rowCount(source.rowCount()),
          m_sums(layout.groups.size() + 1)
    {
        // These come before `startPage`, which needs the paper height to find the bottom of the
        // body.
        m_document.name = layout.documentName;
        m_document.orientation = layout.orientation;
        m_document.paperSize = layout.paperSize();
        // The page header's fields read the row that the page begins with.
        startPage(0, m_rowCount > 0 ? 0 : -1);
    }

    // With 25 rows, `step(10)` returns false twice and true the third time, after rows 20 to 24
    // and the summary. A report without rows is finished by its first step.
    bool step(int rows)
    {
        for (int done = 0; done < rows && m_nextRow < m_rowCount; ++done)
            layOutRow(m_nextRow++);
        // The flag keeps a further call from printing the summary again and adding a page.
        if (m_nextRow == m_rowCount && !m_finished)
            endReport();
        return m_finished;
    }

    bool isFinished() const { return m_finished; }
    const ReportDocument &document() const { return m_document; }

private:
    // The order matters: footers must print before `openGroups` clears the sums of their groups,
    // and the row may be added only after that clearing, or it would be lost from its own group.
    void layOutRow(int row)
    {
        // The first row opens all groups. When no group breaks, the level equals the number of
        // groups and neither closing nor opening does anything.
        const int level = row == 0 ? 0 : firstBrokenGroup(row);
        if (row > 0)
            closeGroups(level, row - 1);
        openGroups(level, row);
        addToSums(row);
        place(m_layout.detail, row, overallScope());
    }

    void endReport()
    {
        if (m_rowCount > 0)
            closeGroups(0, m_rowCount - 1);
        // Without rows the row is -1, and the fields of the summary print as empty text.
        place(m_layout.summary, m_rowCount - 1, overallScope());
        endPage();
        fillPageCounts();
        m_finished = true;
    }

    // The index after the last group level: with two groups the sums are 0 and 1 for the groups
    // and 2 for the whole report.
    int overallScope() const { return int(m_layout.groups.size()); }

    // The outermost group whose field differs from the row before; `row` must be at least 1. The
    // groups inside it break too, even if their own value is the same. Only neighbouring rows are
    // compared, so the source must deliver the rows of a group together.
    int firstBrokenGroup(int row) const
    {
        for (int level = 0; level < m_layout.groups.size(); ++level) {
            const QString &field = m_layout.groups[level].breakField;
            if (m_source.value(row, field) != m_source.value(row - 1, field))
                return level;
        }
        return overallScope();
    }

    // Footers print from the innermost group outwards, with the fields of the group's last row.
    // The count of open groups drops only afterwards, so a footer that moves to a new page still
    // finds its group's header reprinted there.
    void closeGroups(int fromLevel, int lastRow)
    {
        for (int level = overallScope() - 1; level >= fromLevel; --level)
            place(m_layout.groups[level].footer, lastRow, level);
        m_openGroups = fromLevel;
    }

    void openGroups(int fromLevel, int row)
    {
        for (int level = fromLevel; level < m_layout.groups.size(); ++level) {
            const ReportGroup &group = m_layout.groups[level];
            m_sums[level].clear();
            // A page whose body is still empty is used as it is; otherwise a report whose first
            // group starts a page would begin with a blank one.
            if (group.startsNewPage && !pageBodyIsEmpty()) {
                endPage();
                startPage(level, row);
            }
            // A header that moves to the next page is not reprinted there before itself.
            m_openGroups = level;
            place(group.header, row, level);
            m_openGroups = level + 1;
        }
    }

    // A row counts in every scope; opening a group clears its own, and the last scope is never
    // cleared. For values 10, 5 and 7 with a break before the 7, the group footers show 15 and 7
    // and the summary 22.
    void addToSums(int row)
    {
        for (QHash<QString, double> &scope : m_sums)
            for (const QString &field : summedFields())
                scope[field] += m_source.value(row, field).toDouble();
    }

    // Gathered once, as the layout does not change during a run. A field is totalled only if a
    // group footer, the summary or the page footer sums it.
    const QStringList &summedFields()
    {
        if (!m_summedFieldsKnown) {
            auto collect = [this](const Band &band) {
                for (const ReportElement &element : band.elements)
                    if (element.kind == ReportElement::Kind::Sum && !m_summedFields.contains(element.text))
                        m_summedFields << element.text;
            };
            for (const ReportGroup &group : m_layout.groups)
                collect(group.footer);
            collect(m_layout.summary);
            collect(m_layout.pageFooter);
            m_summedFieldsKnown = true;
        }
        return m_summedFields;
    }

    // The headers that open a page lie above `m_bodyTop` and do not count as body.
    bool pageBodyIsEmpty() const { return m_y <= m_bodyTop; }
    // The number of the page being laid out.
    int pageNumber() const { return int(m_document.pages.size()) + 1; }

    // Starts a page; the headers of the groups above `reprintBelow` that reprint theirs
    // come again, for the row about to be printed.
    void startPage(int reprintBelow, int row = -1)
    {
        m_page = ReportPage();
        m_y = m_layout.margins.top();
        emitBand(m_layout.pageHeader, row, overallScope());
        // On paper 297 mm high, with a bottom margin of 10 and a footer of 8, the body ends at
        // 279.
        m_bodyBottom = m_document.paperSize.height() - m_layout.margins.bottom() - m_layout.pageFooter.height;
        m_bodyTop = m_y;
        for (int level = 0; level < reprintBelow && level < m_openGroups; ++level)
            if (m_layout.groups[level].reprintsHeader)
                emitBand(m_layout.groups[level].header, row, level);
        // Set again below the reprinted headers, so that a page holding nothing else still counts
        // as empty.
        m_bodyTop = m_y;
    }

    void endPage()
    {
        // The footer stands at the same height on every page, however little the body filled. It
        // must be printed before the page is appended, because appending raises `pageNumber()`.
        m_y = m_bodyBottom;
        emitBand(m_layout.pageFooter, m_lastRow, overallScope());
        m_document.pages.append(std::move(m_page));
    }

    void place(const Band &band, int row, int scope)
    {
        if (band.isEmpty())
            return;
        // A band that does not fit moves on whole; only on an empty body is it left for
        // `emitAcrossPages` to cut. With the body ending at 279 and `m_y` at 275, a band of 4
        // stays and one of 5 moves. The small tolerance keeps rounding from pushing out a band
        // that fits exactly.
        if (m_y + heightOf(band, row) > m_bodyBottom + 1e-6 && !pageBodyIsEmpty()) {
            endPage();
            startPage(m_openGroups, row);
        }
        emitAcrossPages(band, row, scope);
    }

    // The declared height is a minimum that wrapping text can only raise: a text 1 mm below the
    // band's top with 3 lines of 4 mm needs 13, which wins over a declared 6.
    qreal heightOf(const Band &band, int row) const
    {
        qreal height = band.height;
        for (const ReportElement &element : band.elements)
            if (element.wraps) {
                const int lines =
                    qMax(1, int(wrapText(textOf(element, row, 0), element.font, widthOf(element)).size()));
                height = qMax(height, element.rect.top() + lines * lineHeight(element.font));
            }
        return height;
    }

    qreal widthOf(const ReportElement &element) const
    {
        // A width of zero means up to the right edge of the band: at left 150 in a band 190 wide,
        // 40 remain.
        return element.rect.width() > 0 ? element.rect.width() : m_layout.bandWidth() - element.rect.left();
    }

    QString textOf(const ReportElement &element, int row, int scope) const
    {
        switch (element.kind) {
        case ReportElement::Kind::Label:
            return element.text;
        case ReportElement::Kind::Field:
            return row < 0 ? QString() : reportText(m_source.value(row, element.text), element.format);
        case ReportElement::Kind::Sum:
            // A field with nothing summed yet prints as zero, not as blank.
            return reportText(m_sums[scope].value(element.text, 0.0), element.format);
        case ReportElement::Kind::PageNumber:
            return QString::number(pageNumber());
        case ReportElement::Kind::PrintDate:
            return m_printedAt.toString(QStringLiteral("dd/MM/yyyy"));
        case ReportElement::Kind::PrintDateTime:
            return m_printedAt.toString(QStringLiteral("dd/MM/yyyy HH:mm:ss"));
        default:
            return QString();
        }
    }

    // An item of a band, placed from the band's top; a page count is filled in at the end.
    struct BandItem
    {
        ReportItem item;
        bool pageCount = false;
    };

    // Items get their final horizontal place here, while their vertical one stays relative to the
    // band's top until `put` shifts it. That lets `emitAcrossPages` cut a band before placing it.
    QList<BandItem> bandItems(const Band &band, int row, int scope) const
    {
        QList<BandItem> items;
        const QPointF origin(m_layout.margins.left(), 0);
        for (const ReportElement &element : band.elements) {
            const QPointF topLeft = origin + element.rect.topLeft();
            switch (element.kind) {
            case ReportElement::Kind::Line:
                items.append(BandItem{{ReportItem::Kind::Line, QRectF(topLeft, QSizeF(widthOf(element), 0)), QString(),
                                       ReportFont(), Qt::AlignLeft, element.lineWeight, QImage()}});
                break;
            case ReportElement::Kind::Image:
                if (!element.image.isNull())
                    items.append(BandItem{{ReportItem::Kind::Image, QRectF(topLeft, element.rect.size()), QString(),
                                           ReportFont(), Qt::AlignLeft, 0, element.image}});
                break;
            case ReportElement::Kind::PageCount:
                appendText(items, element, topLeft, QString(), true);
                break;
            default:
                appendText(items, element, topLeft, textOf(element, row, scope), false);
            }
        }
        return items;
    }

    void appendText(QList<BandItem> &items, const ReportElement &element, QPointF topLeft, const QString &text,
                    bool pageCount) const
    {
        const qreal width = widthOf(element);
        const qreal height = lineHeight(element.font);
        const QStringList lines = element.wraps ? wrapText(text, element.font, width) : QStringList{text};
        for (const QString &line : lines) {
            items.append(BandItem{{ReportItem::Kind::Text, QRectF(topLeft, QSizeF(width, height)), line, element.font,
                                   element.alignment, 0, QImage()},
                                  pageCount});
            topLeft.ry() += height;
        }
    }

    // Puts `items` on the page, their band's top at `top`.
    void put(const QList<BandItem> &items, qreal top)
    {
        for (BandItem placed : items) {
            // Page and item are remembered by index, since the open page is still to be moved into
            // the document. While the second page is open, one page is finished, `pageNumber()` is
            // 2 and the index is 1.
            if (placed.pageCount)
                m_pageCountItems.append({pageNumber() - 1, int(m_page.items.size())});
            placed.item.rect.translate(0, top);
            m_page.items.append(std::move(placed.item));
        }
    }

    // The page's own bands and the headers that open it: always on the page.
    void emitBand(const Band &band, int row, int scope)
    {
        // Never breaks the page: `startPage` and `endPage` call this, and a break from here would
        // lead back into them.
        put(bandItems(band, row, scope), m_y);
        m_y += heightOf(band, row);
        if (row >= 0)
            m_lastRow = row;
    }

    // A band of the body: what does not fit above the footer goes on over the next pages,
    // cut between its lines.
    void emitAcrossPages(const Band &band, int row, int scope)
    {
        QList<BandItem> rest = bandItems(band, row, scope);
        const qreal height = heightOf(band, row);
        qreal shownAbove = 0; // the part of the band on earlier pages
        // The last condition stops the loop when headers and footer leave no room for a body, as
        // the cut would then never move down the band.
        while (height - shownAbove > m_bodyBottom - m_y + 1e-6 && m_bodyBottom > m_bodyTop) {
            const qreal cut = shownAbove + m_bodyBottom - m_y;
            QList<BandItem> here;
            QList<BandItem> later;
            for (BandItem &item : rest)
                (item.item.rect.bottom() <= cut + 1e-6 ? here : later).append(std::move(item));
            // A line taller than a whole page is printed as it is rather than never.
            if (here.isEmpty() && !later.isEmpty() && pageBodyIsEmpty())
                here.append(later.takeFirst());
            put(here, m_y - shownAbove);
            endPage();
            startPage(m_openGroups, row);
            shownAbove = cut;
            for (const BandItem &item : later)
                shownAbove = qMin(shownAbove, item.item.rect.top());
            rest = std::move(later);
        }
        // The band's top would lie `shownAbove` higher than `m_y`, partly on earlier pages; `m_y`
        // then moves on only by the part that was left.
        put(rest, m_y - shownAbove);
        m_y += height - shownAbove;
        if (row >= 0)
            m_lastRow = row;
    }

    void fillPageCounts()
    {
        // Runs after the last `endPage`, when the number of pages is final. Only the text changes;
        // place and alignment were set when the empty item was made.
        const QString count = QString::number(m_document.pageCount());
        for (const auto &[page, item] : m_pageCountItems)
            m_document.pages[page].items[item].text = count;
    }

    const ReportLayout m_layout;
    const ReportSource &m_source;
    QDateTime m_printedAt;
    const int m_rowCount;
    // The finished pages; the one being laid out is kept apart until its footer is placed.
    ReportDocument m_document;
    ReportPage m_page;
    int m_nextRow = 0;
    bool m_finished = false;
    // Running sums per group level, the last one over the whole report.
    QList<QHash<QString, double>> m_sums;
    QStringList m_summedFields;
    bool m_summedFieldsKnown = false;
    // Page index and item index of each text that waits for the page count.
    QList<std::pair<int, int>> m_pageCountItems;
    // How many groups, from the outermost, have their header printed; `startPage` reprints none
    // beyond these.
    int m_openGroups = 0;
    // The row whose fields the page footer prints; -1 until a row has been printed.
    int m_lastRow = -1;
    qreal m_y = 0;
    qreal m_bodyTop = 0;
    qreal m_bodyBottom = 0;
};

ReportLayoutRun::ReportLayoutRun(const ReportLayout &layout, const ReportSource &source, const QDateTime &printedAt)
    : m_paginator(std::make_unique<Paginator>(layout, source, printedAt))
{}

// Defaulted here and not in the header, because `unique_ptr` needs the complete `Paginator` to
// delete it. A run that was moved from has no paginator and must not be used until another is
// assigned to it.
ReportLayoutRun::ReportLayoutRun(ReportLayoutRun &&) noexcept = default;
ReportLayoutRun &ReportLayoutRun::operator=(ReportLayoutRun &&) noexcept = default;
ReportLayoutRun::~ReportLayoutRun() = default;

bool ReportLayoutRun::step(int rows) { return m_paginator->step(rows); }
void ReportLayoutRun::finish() { m_paginator->step(std::numeric_limits<int>::max()); }
bool ReportLayoutRun::isFinished() const { return m_paginator->isFinished(); }
const ReportDocument &ReportLayoutRun::document() const { return m_paginator->document(); }

ReportDocument layOutReport(const ReportLayout &layout, const ReportSource &source, const QDateTime &printedAt)
{
    ReportLayoutRun run(layout, source, printedAt);
    run.finish();
    return run.document();
}

QString reportText(const QVariant &value, const QString &format)
{
    // Tested before the type, so a null number prints as blank and not as zero.
    if (value.isNull())
        return QString();
    switch (value.typeId()) {
    case QMetaType::Double:
    case QMetaType::Int:
    case QMetaType::LongLong:
        if (!format.isEmpty())
            return DisplayFormat::formatNumber(value.toDouble(), format);
        // Fifteen digits hide binary rounding: 0.1 + 0.2 prints as `0,3`, and 1234.5 as `1234,5`.
        return QString::number(value.toDouble(), 'g', 15).replace(u'.', u',');
    case QMetaType::QDateTime:
        return value.toDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    case QMetaType::QDate:
        return value.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return value.toString();
    }
}

QStringList wrapText(const QString &text, const ReportFont &font, qreal width)
{
    QStringList lines;
    // Each paragraph gives at least one line, so `A\n\nB` keeps its blank line and gives three,
    // and an empty text gives one. Runs of spaces within a paragraph shrink to one.
    for (const QString &paragraph : text.split(u'\n')) {
        QString line;
        for (const QString &word : paragraph.split(u' ', Qt::SkipEmptyParts)) {
            const QString candidate = line.isEmpty() ? word : line + u' ' + word;
            if (widthOf(candidate, font) <= width) {
                line = candidate;
                continue;
            }
            if (!line.isEmpty())
                lines << line;
            // A word that fits a line by itself comes back as one piece and simply starts the new
            // line. Otherwise the last piece stays open for the next word: at five equal letters a
            // line, `A LONGWORDS` gives `A`, `LONGW` and `ORDS`.
            QStringList pieces = splitWord(word, font, width);
            line = pieces.takeLast();
            lines << pieces;
        }
        lines << line;
    }
    return lines;
}

qreal lineHeight(const ReportFont &font) { return metricsOf(font).height() / measuringDotsPerMm; }
