#include "platform/ui/GridCellDelegate.h"

#include "platform/ui/TypedValue.h"

#include <QApplication>
#include <QLineEdit>
#include <QPainter>
#include <QStyle>

namespace {

bool isNumber(const QModelIndex &index) { return index.data(Qt::EditRole).typeId() == QMetaType::Double; }

} // namespace

void GridCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    QStyleOptionViewItem cell = option;
    initStyleOption(&cell, index);
    if (!isPlainText(cell))
        return QStyledItemDelegate::paint(painter, option, index);
    const QStyle &style = cell.widget ? *cell.widget->style() : *QApplication::style();
    painter->save();
    painter->setClipRect(cell.rect);
    style.drawPrimitive(QStyle::PE_PanelItemViewItem, &cell, painter, cell.widget);
    if (!cell.text.isEmpty())
        drawText(painter, cell, style);
    painter->restore();
}

bool GridCellDelegate::isPlainText(const QStyleOptionViewItem &cell)
{
    using Feature = QStyleOptionViewItem::ViewItemFeature;
    const auto drawnByQt = Feature::HasCheckIndicator | Feature::HasDecoration | Feature::WrapText;
    return !(cell.features & drawnByQt) && !(cell.state & (QStyle::State_HasFocus | QStyle::State_Editing))
        && !cell.text.contains(QChar::LineSeparator);
}

void GridCellDelegate::drawText(QPainter *painter, const QStyleOptionViewItem &cell, const QStyle &style) const
{
    // Without a check box or an icon the text has the whole cell: asking the style for the
    // text's rectangle would lay the text out once more.
    const int margin = style.pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, cell.widget) + 1;
    const QRect room = cell.rect.adjusted(margin, 0, -margin, 0);
    const QStaticText *text = &laidOut(cell.text, cell.font);
    if (text->size().width() > room.width() && cell.textElideMode != Qt::ElideNone)
        text = &laidOut(cell.fontMetrics.elidedText(cell.text, cell.textElideMode, room.width()), cell.font);

    QPalette::ColorGroup group = QPalette::Disabled;
    if (cell.state & QStyle::State_Enabled)
        group = cell.state & QStyle::State_Active ? QPalette::Normal : QPalette::Inactive;
    const auto role = cell.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text;
    painter->setPen(cell.palette.color(group, role));
    painter->setFont(cell.font);
    painter->drawStaticText(placeOf(text->size(), room, cell), *text);
}

QPointF GridCellDelegate::placeOf(const QSizeF &size, const QRect &room, const QStyleOptionViewItem &cell)
{
    // Qt's delegate puts the line in whole pixels from the top and, across, where the text's
    // own alignment puts it, to the fraction of a pixel: the glyphs land on the same spots.
    const int top = QStyle::alignedRect(cell.direction, cell.displayAlignment, size.toSize(), room).top();
    const Qt::Alignment across = QStyle::visualAlignment(cell.direction, cell.displayAlignment);
    qreal left = room.left();
    if (across & Qt::AlignRight)
        left += room.width() - size.width();
    else if (across & Qt::AlignHCenter)
        left += (room.width() - size.width()) / 2;
    return {left, qreal(top)};
}

const QStaticText &GridCellDelegate::laidOut(const QString &text, const QFont &font) const
{
    if (font != m_textsFont || m_texts.size() >= maxRemembered) {
        m_texts.clear();
        m_textsFont = font;
    }
    if (const auto found = m_texts.constFind(text); found != m_texts.cend())
        return *found;
    QStaticText laid(text);
    laid.setTextFormat(Qt::PlainText);
    laid.prepare(QTransform(), font);
    return *m_texts.insert(text, laid);
}

// Qt's own editor of a number is a spin box that reads "2,5" in the C locale as 25 and takes
// any sign.
QWidget *GridCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    if (!isNumber(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto *editor = new QLineEdit(parent);
    editor->setFrame(false);
    editor->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return editor;
}

void GridCellDelegate::setEditorData(QWidget *editor, const QModelIndex &index) const
{
    auto *text = qobject_cast<QLineEdit *>(editor);
    if (text && isNumber(index))
        text->setText(typedText(index.data(Qt::EditRole).toDouble()));
    else
        QStyledItemDelegate::setEditorData(editor, index);
}
