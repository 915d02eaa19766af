#pragma once

#include "platform/ui/SharedWindow.h"

#include <QDialog>

#include <exception>

class QAction;
class QPlainTextEdit;
class QToolButton;

// Where unexpected errors reach the user: the database turns the raw text into the message
// to show, and the raw text stays available as technical information. A failure of the
// host's on-line accounting ("CTB_ONLINE") lists the accounting inconsistencies instead.
class TF_Erro : public QDialog
{
    Q_OBJECT
public:
    explicit TF_Erro(QWidget *parent = nullptr);

    // The module's handler of every exception that escapes a window.
    void Translate(const std::exception &error);

    QPlainTextEdit *Memo1;
    QToolButton *SpeedButton1;
    QAction *Copiarinformaestcnicas1;
    QString sMensagemTecnica;

private:
    // The five lines "Copiar informações técnicas" puts on the clipboard.
    QString technicalInformation() const;
    void showTranslated(const QString &message);
    void listAccountingInconsistencies();

    QAction *Fechar1;
};

extern SharedWindow<TF_Erro> F_Erro;
