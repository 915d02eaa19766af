#include "platform/ui/C_Form5.h"

#include "platform/ui/EnterKeyNavigator.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/ToolbarStrip.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolButton>

TF_Single_Form5::TF_Single_Form5(QWidget *parent) : TF_Global_Form5(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    B_Sair = toolbar()->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fechar a tela"));
    Sair1 = new QAction(QStringLiteral("&Sair"), this);
    Sair1->setObjectName(QStringLiteral("Sair1"));
    Sair1->setShortcut(Qt::Key_Escape);
    Sair1->setShortcutContext(Qt::WindowShortcut);
    addAction(Sair1);
    EventGuard::connect(B_Sair, &QToolButton::clicked, this, &TF_Single_Form5::B_SairClick);
    // Esc acts as a click on the button, so a window that changes the button changes Esc too.
    connect(Sair1, &QAction::triggered, B_Sair, &QToolButton::click);
    new EnterKeyNavigator(this);
    // Let the window paint before the derived window's own start-up work.
    QCoreApplication::processEvents();
}

void TF_Single_Form5::B_SairClick() { close(); }
