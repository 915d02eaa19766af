#pragma once

#include "platform/ui/C_Global_Form5.h"

class QAction;
class QToolButton;

// A simple dialog window: a close button "&Sair", Esc to close from any control, and Enter
// to move from field to field.
class TF_Single_Form5 : public TF_Global_Form5
{
    Q_OBJECT
public:
    explicit TF_Single_Form5(QWidget *parent = nullptr);

    QToolButton *B_Sair;
    QAction *Sair1;

protected:
    virtual void B_SairClick();
};
