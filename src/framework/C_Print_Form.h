#pragma once

#include "platform/ui/C_Global_Form5.h"

#include <QToolButton>

class QAction;

// The base of the report windows: a small modal window where the user sets the report's
// options and chooses "&Visualiza" (preview) or "&Imprime" (print). A report window
// overrides B_VisualizaClick and B_ImprimeClick (or one of them, telling the buttons apart
// by the sender). Each runs after the focused field has committed what was typed, and a
// click while one of them is still running is ignored. Enter moves between the options and
// never previews or prints.
class TF_Print_Form : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Print_Form(QWidget *parent = nullptr);

    QToolButton *B_Visualiza;
    QToolButton *B_Imprime;
    QToolButton *B_Sair;
    QAction *Visualiza1;
    QAction *Imprime1;
    QAction *Sair1;

protected:
    virtual void B_VisualizaClick(QObject *sender) { Q_UNUSED(sender) }
    virtual void B_ImprimeClick(QObject *sender) { Q_UNUSED(sender) }
    void B_SairClick() { close(); }

    void showEvent(QShowEvent *event) override;

private:
    void ExecutaVisualiza() { execute(&TF_Print_Form::B_VisualizaClick, B_Visualiza); }
    void ExecutaImprime() { execute(&TF_Print_Form::B_ImprimeClick, B_Imprime); }
    void execute(void (TF_Print_Form::*handler)(QObject *), QObject *sender);

    // A button's handler is running.
    bool BotaoClicado = false;
};
