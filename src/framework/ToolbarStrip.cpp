#include "ToolbarStrip.h"

#include <QAction>
#include <QFrame>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

ToolbarStrip::ToolbarStrip(QWidget *parent) : QWidget(parent), m_toolBar(new QToolBar(this))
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
    m_toolBar->setObjectName(QStringLiteral("ToolBar1"));
    m_toolBar->setIconSize(QSize(16, 16));
    m_toolBar->setFixedHeight(29);
    layout->addWidget(m_toolBar);
    auto *bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel_Panel"));
    bevel->setFrameShape(QFrame::HLine);
    bevel->setFrameShadow(QFrame::Sunken);
    layout->addWidget(bevel);
}

QToolButton *ToolbarStrip::addButton(const QString &objectName, const QString &caption, const QString &hint)
{
    auto *button = new QToolButton(m_toolBar);
    button->setObjectName(objectName);
    button->setText(caption);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    // Buttons are clicked or reached by their shortcuts; the focus stays in the fields.
    button->setFocusPolicy(Qt::NoFocus);
    button->setMinimumSize(70, 26);
    button->setStyleSheet(QStringLiteral("QToolButton { color: navy; font-weight: bold; }"));
    m_toolBar->addWidget(button);
    return button;
}

void ToolbarStrip::addSeparator()
{
    m_toolBar->addSeparator();
}

QAction *addWindowCommand(QWidget *window, const QString &objectName, const QKeySequence &shortcut,
                          QToolButton *button)
{
    auto *action = new QAction(window);
    action->setObjectName(objectName);
    action->setShortcut(shortcut);
    action->setShortcutContext(Qt::WindowShortcut);
    window->addAction(action);
    QObject::connect(action, &QAction::triggered, button, [button] {
        if (button->isEnabled())
            button->click();
    });
    return action;
}
