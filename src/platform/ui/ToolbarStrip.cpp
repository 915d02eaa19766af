#include "platform/ui/ToolbarStrip.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

ToolbarStrip::ToolbarStrip(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Panel_ToolBar"));
    setAutoFillBackground(true);
    QPalette white = palette();
    white.setColor(QPalette::Window, Qt::white);
    setPalette(white);
    setFixedHeight(37);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 0); // Panel_TopToolBar: the 5-pixel white band
    layout->setSpacing(0);
    auto *toolBar = new QWidget(this);
    toolBar->setObjectName(QStringLiteral("ToolBar1"));
    toolBar->setFixedHeight(29);
    m_buttons = new QHBoxLayout(toolBar);
    m_buttons->setContentsMargins(2, 0, 2, 0);
    m_buttons->setSpacing(0);
    m_buttons->addStretch();
    layout->addWidget(toolBar);
    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
}

QToolButton *ToolbarStrip::addButton(const QString &objectName, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(this);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // Buttons are clicked or reached by their shortcuts; the focus stays in the fields.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(70, 26);
    // A style sheet colour holds in every state unless the disabled state names its own.
    button->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"
                                         "QToolButton:disabled { color: gray; }"));
    m_buttons->insertWidget(m_buttons->count() - 1, button);
    return button;
}

void ToolbarStrip::addSeparator()
{
    auto *divider = new QFrame(this);
    divider->setFrameShape(QFrame::VLine);
    divider->setFrameShadow(QFrame::Sunken);
    m_buttons->insertWidget(m_buttons->count() - 1, divider);
}

QAction *addWindowCommand(QWidget *window, const QString &objectName, const QKeySequence &shortcut, QToolButton *button)
{
    auto *action = new QAction(window);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    clickWhenEnabled(action, &QAction::triggered, button);
    return action;
}
