#include "platform/ui/FieldRows.h"

#include <QGridLayout>

namespace {
constexpr int captionColumn = 0;
constexpr int fieldColumn = 1;
constexpr int buttonColumn = 2;
constexpr int shownColumn = 3;
} // namespace

FieldRows::FieldRows(QWidget *panel) : m_grid(new QGridLayout(panel))
{
    m_grid->setContentsMargins(0, 0, 0, 0);
    m_grid->setColumnStretch(shownColumn, 1);
}

void FieldRows::add(QWidget *caption, QWidget *field, QWidget *button, QWidget *shown)
{
    m_grid->setRowStretch(m_row, 0);
    m_grid->addWidget(caption, m_row, captionColumn);
    m_grid->addWidget(field, m_row, fieldColumn);
    if (button)
        m_grid->addWidget(button, m_row, buttonColumn);
    if (shown)
        m_grid->addWidget(shown, m_row, shownColumn);
    ++m_row;
    m_grid->setRowStretch(m_row, 1);
}
