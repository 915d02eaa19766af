/*
 * Stops changes to the items of a closed requisition: a locking read of the header's situation
 * decides, and the kind of change only selects the wording of the refusal. The lock lasts no
 * longer than the caller's transaction, so the check and the caller's write belong in the same
 * one.
 */
#include "requisition/RequisitionState.h"

#include "platform/db/Query.h"
#include "requisition/RequisitionMessages.h"
#include "requisition/RequisitionRecords.h"

namespace RequisitionState {
namespace {

QString refusal(ItemChange change)
{
    switch (change) {
    case ItemChange::Add:
        return QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Não é possivel incluir itens nesta Requisição, pois a mesma "
                              "já foi Fechada. Por favor reabra a requisição para poder incluir itens.");
    case ItemChange::Change:
        return QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Não é possivel alterar itens desta Requisição, pois a mesma "
                              "já foi Fechada. Por favor reabra a requisição para poder excluir ou alterar os itens.");
    case ItemChange::Remove:
        break;
    }
    return QStringLiteral("OPERAÇÃO NÃO PERMITIDA! Não é possivel excluir itens desta Requisição, pois a mesma já "
                          "foi Fechada. Por favor reabra a requisição para poder excluir ou alterar os itens.");
}

} // namespace

void refuseIfClosed(Database &db, const QVariant &idRequisicaoProduto, ItemChange change)
{
    Query state(db);
    state.setSql(QStringLiteral("SELECT situacao FROM kelta_ven.requisicao_produto "
                                "WHERE id_requisicao_produto = :id FOR UPDATE"));
    state.setParam(QStringLiteral("id"), idRequisicaoProduto);
    state.open();
    // An id that matches no header counts as not closed and passes; only the exact value 'F'
    // refuses.
    const bool closed = !state.eof()
        && state.field(RequisitionRecords::Column::situacao).asString() == RequisitionRecords::situacaoFechada;
    // The query is finished before the dialog opens, so no cursor stays open while the user reads
    // the message.
    state.close();
    if (closed)
        RequisitionMessages::refuseWithDialog(refusal(change), QMessageBox::Critical);
}

} // namespace RequisitionState
