#pragma once

#include "framework/LookupDialog.h"
#include "platform/ui/SharedWindow.h"

// The lookup dialog of the requisition list's warehouse field: it never closes by itself,
// and keeps a ROWID column in its field list.
class TF_PesquisaGlobal2 : public LookupDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal2(QWidget *parent = nullptr);

    QVariant Open(const QString &sql, int resultField, int defaultField, int defaultOperator, pgStyle style);

    QToolButton *B_Pesquisa;

protected:
    void showSearchControls(bool visible) override;
};

extern SharedWindow<TF_PesquisaGlobal2> F_PesquisaGlobal2;
