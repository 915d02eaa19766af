#include "requisition/BatchStore.h"

#include "platform/db/Database.h"
#include "platform/db/SqlLines.h"
#include "requisition/ItemGate.h"
#include "requisition/RequisitionMessages.h"
#include "requisition/RequisitionRecords.h"
#include "requisition/RequisitionState.h"
#include "services/DatabaseHelpers.h"

namespace Column = RequisitionRecords::Column;

namespace {

// A listed lot as it stands now.
const QStringList lotNowStatement = sqlLines(R"(
    SELECT L.EXPEDIDO, L.CANCELADO, L.ID_ITEM_PEDIDO_LOTE, L.ID_REQUISICAO_PRODUTO_ITEM, NVL(L.BLOQUEADO, 0) BLOQUEADO
      FROM KELTA_PCP.LOTE_ENTRADA L
     WHERE L.ID_LOTE_ENTRADA = :ID_LOTE_ENTRADA
)");

const QStringList averageCostStatement{
    QStringLiteral("SELECT KELTA_MAT.CUSTO_MEDIO(:CODIGO_MATERIAL,:DATA_MOVIMENTO,:CODIGO_EMPRESA) \"CUSTO\""),
    QStringLiteral("FROM DUAL")};

} // namespace

BatchStore::BatchStore(Database &db, ItemGate &gate) : m_gate(gate), m_writer(db), m_lotNow(db), m_averageCost(db)
{
    m_writer.setSql(RequisitionRecords::itemInsertFromBatch());
    m_lotNow.setSql(lotNowStatement);
    m_averageCost.setSql(averageCostStatement);
}

void BatchStore::store(const QList<Box> &boxes, const Charge &charge, const std::function<void()> &afterEachItem)
{
    m_unitCosts.clear();
    m_writer.setParam(Column::idRequisicaoProduto, charge.idRequisicaoProduto);
    m_writer.setParam(Column::codigoObjetoCusto, charge.codigoObjetoCusto);
    m_writer.setParam(Column::codigoEmpenho, charge.codigoEmpenho);
    m_writer.setParam(QStringLiteral("USUARIO"), charge.usuario);
    m_writer.setParam(Column::origem, RequisitionRecords::origemPropria);
    Database &db = m_writer.database();
    QString noLongerFree;
    m_lastBox = -1;
    try {
        // Any failure stores none of the boxes: the statements need no savepoints of their own.
        Transaction transaction(db, Database::StatementFailure::AbandonsTheTransaction);
        RequisitionState::refuseIfClosed(db, charge.idRequisicaoProduto, RequisitionState::ItemChange::Add);
        for (m_lastBox = 0; m_lastBox < boxes.size(); ++m_lastBox) {
            noLongerFree = whyNoLongerFree(boxes[m_lastBox].idLoteEntrada);
            if (!noLongerFree.isEmpty())
                break;
            writeItem(boxes[m_lastBox], charge);
            afterEachItem();
        }
        if (noLongerFree.isEmpty()) {
            // A failing commit is no box's fault.
            m_lastBox = -1;
            transaction.commit();
        }
    } catch (...) {
        // The transaction has rolled back: nothing of this run is stored. A box another
        // terminal took meanwhile is the likeliest cause, and says where it went.
        if (m_lastBox >= 0)
            m_gate.refuseIfRequisitioned(boxes[m_lastBox].idLoteEntrada, boxes[m_lastBox].numeroCaixa);
        throw;
    }
    if (noLongerFree.isEmpty())
        return;
    const Box &box = boxes[m_lastBox];
    m_gate.refuseIfRequisitioned(box.idLoteEntrada, box.numeroCaixa);
    RequisitionMessages::refuse(QStringLiteral("Nenhuma caixa foi requisitada: a caixa %1 %2 depois da consulta.")
                                    .arg(box.numeroCaixa, noLongerFree),
                                QMessageBox::Critical);
}

double BatchStore::averageCost(double company, const QVariant &date, double material)
{
    m_averageCost.setParam(QStringLiteral("CODIGO_MATERIAL"), material);
    m_averageCost.setParam(Column::dataMovimento, date);
    m_averageCost.setParam(Column::codigoEmpresa, company);
    m_averageCost.open();
    const double cost = m_averageCost.eof() ? 0 : m_averageCost.field(QStringLiteral("CUSTO")).asFloat();
    m_averageCost.close();
    return cost;
}

void BatchStore::writeItem(const Box &box, const Charge &charge)
{
    // The boxes of a batch are of one product: its cost is asked once per material.
    if (!m_unitCosts.contains(box.codigoMaterial))
        m_unitCosts.insert(box.codigoMaterial,
                           averageCost(charge.codigoEmpresa, charge.dataMovimento, box.codigoMaterial));
    const double unitCost = m_unitCosts.value(box.codigoMaterial);
    m_writer.setParam(Column::idLoteEntrada, box.idLoteEntrada);
    m_writer.setParam(QStringLiteral("ID_REQUISICAO_PRODUTO_ITEM"),
                      ProximoSequencial(RequisitionRecords::itemSequence));
    m_writer.setParam(Column::sequencialProduto, box.sequencialProduto);
    m_writer.setParam(Column::peso, box.peso);
    m_writer.setParam(Column::quantidade, box.quantidade);
    m_writer.setParam(Column::codigoUnidadeDigitada, box.unidade);
    m_writer.setParam(Column::valorUnitario, unitCost);
    m_writer.setParam(Column::valorTotal,
                      RequisitionRecords::valorTotal(box.unidade, unitCost, box.peso, box.quantidade));
    m_writer.exec();
}

QString BatchStore::whyNoLongerFree(const QVariant &idLoteEntrada)
{
    m_lotNow.setParam(Column::idLoteEntrada, idLoteEntrada);
    m_lotNow.open();
    const auto is = [this](const char *column) { return m_lotNow.field(QLatin1String(column)).asInteger() == 1; };
    const auto set = [this](const char *column) { return !m_lotNow.field(QLatin1String(column)).isNull(); };
    QString why;
    if (m_lotNow.eof())
        why = QStringLiteral("não existe mais");
    else if (is("EXPEDIDO"))
        why = QStringLiteral("foi expedida");
    else if (is("CANCELADO"))
        why = QStringLiteral("foi cancelada");
    else if (is("BLOQUEADO"))
        why = QStringLiteral("foi bloqueada");
    else if (set("ID_ITEM_PEDIDO_LOTE"))
        why = QStringLiteral("foi reservada para um pedido");
    else if (set("ID_REQUISICAO_PRODUTO_ITEM"))
        why = QStringLiteral("foi requisitada");
    m_lotNow.close();
    return why;
}
