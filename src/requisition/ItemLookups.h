#pragma once

#include <QString>

// The statements of the item window's lookup lists (F3). Each is one text for the lookup
// dialog; the numbers written into them come from the window's own state, never from typing.
namespace ItemLookups {

// Every product: "Código", "Descrição".
QString products();
// The units of measure of the materials `materials` selects (a statement or a list of
// material codes): the material's, its products' and its equivalent units.
QString units(const QString &materials);
// The materials of the products of the boxes on a pallet, for `units`.
QString materialsOnPallet(double idPallet);
// The accounts an item of product `sequencialProduto` may be charged to in `empresa`: the
// commitments of its group and family's consumption tab, or every active commitment when
// the group allows all of them.
QString itemAccounts(double sequencialProduto, double empresa);
// The accounts a batch of boxes of product `sequencialProduto` may be charged to: as an
// item's, but only active financial commitments also where the group allows every one.
QString batchAccounts(double sequencialProduto, double empresa);
// The accounts a pallet may be charged to: its product's consumption tab, or for a mixed
// pallet every active financial commitment.
QString palletAccounts(double sequencialProduto, bool mixed, double empresa);

} // namespace ItemLookups
