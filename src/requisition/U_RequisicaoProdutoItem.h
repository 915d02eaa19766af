#pragma once

#include "framework/C_DetailGrid5.h"

// The window that adds and changes one item of a requisition on the detail window's item
// list. Its fields and item rules are built on this frame.
class TF_RequisicaoProdutoItem : public TF_DetailGrid5
{
    Q_OBJECT
public:
    explicit TF_RequisicaoProdutoItem(QWidget *parent = nullptr);
};
