#include "platform/ui/GridView.h"

#include "platform/ui/GridCellDelegate.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QSet>
#include <QtMath>

namespace {

// The delegate lays text out as the font metrics measure it, give or take a rounding: every
// text this close to the widest is measured by the delegate.
constexpr int roundingSlack = 2;

} // namespace

GridView::GridView(QWidget *parent) : QTableView(parent) { setItemDelegate(new GridCellDelegate(this)); }

int GridView::sizeHintForColumn(int column) const
{
    return model() ? hintForRows(column, measuredRows(verticalHeader()->resizeContentsPrecision()), Texts::Measured)
                   : -1;
}

int GridView::sizeHintForColumnOnScreen(int column) const
{
    return model() ? hintForRows(column, measuredRows(rowsOnScreen()), Texts::LaidOutForPaint) : -1;
}

bool GridView::hasRowsOffScreen() const { return model() && model()->rowCount(rootIndex()) > rowsOnScreen(); }

int GridView::rowsOnScreen() const
{
    // Rows as high as the default section; at least one, so that a hidden view measures one.
    return std::max(1, viewport()->height() / std::max(1, verticalHeader()->defaultSectionSize()) + 1);
}

int GridView::hintForRows(int column, const QList<int> &rows, Texts texts) const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    const auto *cellDelegate =
        texts == Texts::LaidOutForPaint ? dynamic_cast<GridCellDelegate *>(itemDelegate()) : nullptr;
    QList<int> advances;
    advances.reserve(rows.size());
    int widest = 0;
    for (const int row : rows) {
        const QString text = model()->index(row, column, rootIndex()).data().toString();
        advances.append(cellDelegate ? qCeil(cellDelegate->laidOut(text, font()).size().width())
                                     : advance(metrics, text));
        widest = std::max(widest, advances.last());
    }
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // Texts of one advance (numbers of as many digits) lay out alike: one of each is enough.
    QSet<int> measured;
    int hint = 0;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (advances[i] < widest - roundingSlack || measured.contains(advances[i]))
            continue;
        measured.insert(advances[i]);
        const QModelIndex index = model()->index(rows[i], column, rootIndex());
        hint = std::max(hint, itemDelegateForIndex(index)->sizeHint(option, index).width());
    }
    return showGrid() ? hint + 1 : hint;
}

QList<int> GridView::measuredRows(int limit) const
{
    const QHeaderView *rowsHeader = verticalHeader();
    const int count = model()->rowCount(rootIndex());
    const int top = std::max(0, rowsHeader->visualIndexAt(0));
    int bottom = rowsHeader->visualIndexAt(viewport()->height());
    if (!isVisible() || bottom == -1)
        bottom = count - 1;
    QList<int> rows;
    const auto full = [&] { return limit > 0 && rows.size() >= limit; };
    const auto take = [&](int visual) {
        const int logical = rowsHeader->logicalIndex(visual);
        if (!rowsHeader->isSectionHidden(logical))
            rows.append(logical);
    };
    for (int visual = top; visual <= bottom && !full(); ++visual)
        take(visual);
    if (limit == 0)
        return rows;
    for (int above = top - 1, below = bottom + 1; !full() && (above >= 0 || below < count); --above, ++below) {
        if (above >= 0)
            take(above);
        if (below < count && !full())
            take(below);
    }
    return rows;
}

int GridView::advance(const QFontMetrics &metrics, const QString &text) const
{
    if (const auto found = m_advances.constFind(text); found != m_advances.cend())
        return *found;
    if (m_advances.size() >= maxRemembered)
        m_advances.clear();
    return *m_advances.insert(text, metrics.horizontalAdvance(text));
}

void GridView::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange)
        m_advances.clear();
    QTableView::changeEvent(event);
}
