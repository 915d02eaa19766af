#include "requisition/U_RequisicaoProdutoItem.h"

TF_RequisicaoProdutoItem::TF_RequisicaoProdutoItem(QWidget *parent) : TF_DetailGrid5(parent)
{
    setObjectName(QStringLiteral("F_RequisicaoProdutoItem"));
    setWindowTitle(QStringLiteral("Item Requisição Produto"));
}
