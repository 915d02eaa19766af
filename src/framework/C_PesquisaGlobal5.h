#pragma once

#include "framework/LookupDialog.h"
#include "platform/ui/SharedWindow.h"

// The lookup dialog of most code fields. A search that finds exactly one row confirms it at
// once; a ROWID column is neither offered nor shown.
//
//   QVariant code = F_PesquisaGlobal5->Open(sql, 1, 2, 3, pgStyle::pgWordSearch, QString());
//   if (!code.isNull()) ...
class TF_PesquisaGlobal5 : public LookupDialog
{
    Q_OBJECT
public:
    explicit TF_PesquisaGlobal5(QWidget *parent = nullptr);

    QVariant Open(const QString &sql, int resultField, int defaultField, int defaultOperator, pgStyle style,
                  const QString &orderField);

    QToolButton *B_Localiza;

protected:
    void showSearchControls(bool visible) override;
};

extern SharedWindow<TF_PesquisaGlobal5> F_PesquisaGlobal5;
