#pragma once

#include <QFont>
#include <QHash>
#include <QStaticText>
#include <QStyledItemDelegate>

// Draws a grid's cells of plain text from text laid out once and remembered. Qt's own
// delegate lays a cell's text out anew several times on every paint (to elide it, then to
// place it, then to draw it), which was most of the time an opened requisition of many items
// or a reloaded list took to paint. The look is Qt's: the style draws the cell's background
// and selection, and the text is elided, aligned and coloured as Qt's delegate does it.
// Cells with a check box or an icon, wrapped text, an open editor or the focus are left to
// Qt's delegate. A number is edited as the text a clerk types (the decimal comma) and
// handed to the model as that text, which reads it.
class GridCellDelegate : public QStyledItemDelegate
{
public:
    // Texts remembered before they are forgotten all at once: a laid-out text holds its
    // glyphs, so some screens full of a long list, not all of it.
    static constexpr qsizetype maxRemembered = 5'000;

    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override;
    // `text` laid out in `font`, remembered for the paint: the grid lays the texts on screen
    // out through here when it measures them just before they are painted.
    const QStaticText &laidOut(const QString &text, const QFont &font) const;

private:
    static bool isPlainText(const QStyleOptionViewItem &cell);
    void drawText(QPainter *painter, const QStyleOptionViewItem &cell, const QStyle &style) const;
    static QPointF placeOf(const QSizeF &size, const QRect &room, const QStyleOptionViewItem &cell);

    mutable QHash<QString, QStaticText> m_texts;
    mutable QFont m_textsFont;
};
