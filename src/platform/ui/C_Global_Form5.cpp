#include "platform/ui/C_Global_Form5.h"

#include "platform/ui/ToolbarStrip.h"

#include <QVBoxLayout>

TF_Global_Form5::TF_Global_Form5(QWidget *parent)
    : QDialog(parent),
      m_toolbar(new ToolbarStrip(this)),
      m_clientArea(new QWidget(this))
{
    setWindowTitle(QStringLiteral("<Inserir um Título>"));
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_clientArea, 1);
}
