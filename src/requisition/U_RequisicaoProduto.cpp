#include "U_RequisicaoProduto.h"

TF_RequisicaoProduto::TF_RequisicaoProduto(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("F_RequisicaoProduto"));
    setWindowTitle(QStringLiteral("Requisição de Produto"));
    resize(800, 500);
}
