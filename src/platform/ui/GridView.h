#pragma once

#include <QHash>
#include <QTableView>

class QFontMetrics;

// The table view of a grid. Fitting the columns asks how wide each column's values are, and
// Qt answers by laying every cell out in full through the delegate: that was most of the
// time a reload, an opened requisition or a scanned box took to show. This view measures the
// advance of each text once (remembered until the font or style changes) and asks the
// delegate only about one text of each advance among the widest, which gives Qt's answer
// for a fraction of the work.
//
// The rows measured are Qt's: the visible ones, then those around them, as many as the
// vertical header's resize precision allows. The rows on screen, measured before the first
// paint, are laid out by the grid's delegate, which paints them from that layout: each of
// their texts is shaped once, not once to measure and once to paint.
class GridView : public QTableView
{
public:
    static constexpr qsizetype maxRemembered = 50'000;

    explicit GridView(QWidget *parent = nullptr);

    int sizeHintForColumn(int column) const override;
    // The same among the rows on screen only.
    int sizeHintForColumnOnScreen(int column) const;
    // Do more rows lie off the screen than sizeHintForColumnOnScreen measures?
    bool hasRowsOffScreen() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    // How the texts are measured: the advance of each, or laid out by the delegate when they
    // are about to be painted, which then draws them from that layout.
    enum class Texts { Measured, LaidOutForPaint };

    int hintForRows(int column, const QList<int> &rows, Texts texts) const;
    // The visible rows, then those around them: `limit` in all, as Qt's resize precision
    // counts (0: the visible ones only; below 0: every row).
    QList<int> measuredRows(int limit) const;
    int rowsOnScreen() const;
    int advance(const QFontMetrics &metrics, const QString &text) const;

    mutable QHash<QString, int> m_advances;
};
