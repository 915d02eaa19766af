#pragma once

#include <QVariant>

class Database;

// Whether a requisition's items may still change. Read from the database, not the window:
// another terminal may have closed the requisition since the window read it.
//
//   Transaction transaction(db);
//   RequisitionState::refuseIfClosed(db, requisition, RequisitionState::ItemChange::Add);
//   ... insert the items ...
//   transaction.commit();
//
// Inside a store's transaction the requisition's row stays locked until the commit, so no close
// comes between the check and the write.
namespace RequisitionState {

enum class ItemChange { Add, Change, Remove };

// Refuses (with the message for `change`) when the requisition is closed.
void refuseIfClosed(Database &db, const QVariant &idRequisicaoProduto, ItemChange change);

} // namespace RequisitionState
