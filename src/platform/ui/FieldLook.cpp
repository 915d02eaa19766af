#include "platform/ui/FieldLook.h"

#include <QLineEdit>
#include <QToolButton>

QToolButton *sideButton(QWidget *parent, const QString &name, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    button->setToolTip(hint);
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumWidth(90);
    return button;
}

void setEditable(QLineEdit *field, bool editable)
{
    field->setReadOnly(!editable);
    QPalette palette = field->palette();
    palette.setColor(QPalette::Base, editable ? Qt::white : field->palette().color(QPalette::Button));
    field->setPalette(palette);
}
