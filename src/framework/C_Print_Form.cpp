/*
 * Builds the toolbar, context menu and shortcuts that report windows share and runs their preview
 * and print handlers. Both buttons go through execute, which commits pending input, drops the
 * click if a handler is still running, and otherwise calls the handler. Permission for both is
 * looked up when the window is shown.
 */
#include "framework/C_Print_Form.h"

#include "platform/ui/EnterKeyNavigator.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/PendingInput.h"
#include "platform/ui/ToolbarStrip.h"
#include "services/DatabaseHelpers.h"

#include <QAction>
#include <QCoreApplication>
#include <QScopeGuard>
#include <QToolButton>

TF_Print_Form::TF_Print_Form(QWidget *parent) : TF_Global_Form5(parent)
{
    setObjectName(QStringLiteral("F_Print_Form"));
    setWindowTitle(QStringLiteral("Relatorio"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    resize(467, 199 + 37);
    QCoreApplication::processEvents();

    B_Visualiza = toolbar()->addButton(QStringLiteral("B_Visualiza"), QStringLiteral("&Visualiza"),
                                       QStringLiteral("Exibe o relatório no vídeo"));
    B_Imprime = toolbar()->addButton(QStringLiteral("B_Imprime"), QStringLiteral("&Imprime"),
                                     QStringLiteral("Imprime o relatório"));
    toolbar()->addSeparator();
    B_Sair = toolbar()->addButton(QStringLiteral("B_Sair"), QStringLiteral("&Sair"), QStringLiteral("Fecha a tela"));
    EventGuard::connect(B_Visualiza, &QToolButton::clicked, this, &TF_Print_Form::ExecutaVisualiza);
    EventGuard::connect(B_Imprime, &QToolButton::clicked, this, &TF_Print_Form::ExecutaImprime);
    // Closing does not go through execute, so the running-handler flag does not block it.
    EventGuard::connect(B_Sair, &QToolButton::clicked, this, &TF_Print_Form::B_SairClick);

    // The context menu's entries act as the buttons of the same captions, like those of the
    // other windows of the framework.
    Visualiza1 = addWindowCommand(this, QStringLiteral("Visualiza1"), QKeySequence(Qt::CTRL | Qt::Key_L), B_Visualiza);
    Visualiza1->setText(QStringLiteral("&Visualiza"));
    Imprime1 = addWindowCommand(this, QStringLiteral("Imprime1"), QKeySequence(Qt::CTRL | Qt::Key_P), B_Imprime);
    Imprime1->setText(QStringLiteral("&Imprime"));
    // Actions appear in the menu in the order they are added, so the separator goes in before
    // Sair1.
    auto *N1 = new QAction(this);
    N1->setObjectName(QStringLiteral("N1"));
    N1->setSeparator(true);
    addAction(N1);
    Sair1 = addWindowCommand(this, QStringLiteral("Sair1"), QKeySequence(Qt::Key_Escape), B_Sair);
    Sair1->setText(QStringLiteral("&Sair"));
    setContextMenuPolicy(Qt::ActionsContextMenu);
    new EnterKeyNavigator(this);
}

void TF_Print_Form::showEvent(QShowEvent *event)
{
    TF_Global_Form5::showEvent(event);
    // The permission depends on the object name, which a derived constructor can replace after
    // this class's constructor has run, so the check waits until the window is shown.
    const bool allowed = TemPermissao(QStringLiteral("print"), objectName());
    B_Imprime->setEnabled(allowed);
    B_Visualiza->setEnabled(allowed);
}

// The handler points to a virtual method, so the call runs the override of the derived window.
void TF_Print_Form::execute(void (TF_Print_Form::*handler)(QObject *), QObject *sender)
{
    // What was typed in the focused field is handed on (its exit handler runs) first.
    commitPendingInput(this);
    if (BotaoClicado)
        return;
    BotaoClicado = true;
    // Clears the flag even when the handler throws; otherwise later clicks on both buttons would
    // be ignored.
    const auto released = qScopeGuard([this] { BotaoClicado = false; });
    (this->*handler)(sender);
}
