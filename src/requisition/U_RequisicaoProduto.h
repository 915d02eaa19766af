#pragma once

#include <QDialog>

// The module's main window: the list of product requisitions.
class TF_RequisicaoProduto : public QDialog
{
    Q_OBJECT
public:
    explicit TF_RequisicaoProduto(QWidget *parent = nullptr);
};
