#pragma once

#include <QString>

// What the item window keeps while it lives: the product last loaded (by an item, a box or
// a pallet) and the unit and cost object the next item or pallet starts with.
struct ItemMemory
{
    QString vCodigoProduto;
    double vSequencialProduto = 0;
    double vCodigoMaterial = 0;
    QString vCodigoUnidade;
    double vCodigoObjCusto = 0;

    void forgetProduct()
    {
        vSequencialProduto = 0;
        vCodigoProduto.clear();
        vCodigoMaterial = 0;
    }
};
