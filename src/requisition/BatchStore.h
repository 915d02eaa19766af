#pragma once

#include "platform/db/Query.h"

#include <QHash>

#include <functional>

class ItemGate;

// Boxes requisitioned in one go, knowing no window: every box becomes an item of the
// requisition in one transaction, or none does.
//
//   BatchStore store(db, gate);
//   try { store.store(boxes, charge, afterEachItem); }
//   catch (...) { ...point at boxes[store.lastBox()]...; throw; }
class BatchStore
{
public:
    BatchStore(Database &db, ItemGate &gate);

    struct Box
    {
        QVariant idLoteEntrada;
        QVariant sequencialProduto;
        QString numeroCaixa;
        QString unidade;
        double codigoMaterial = 0;
        double peso = 0;
        double quantidade = 0;
    };

    // What every item of the batch is charged to, and by whom.
    struct Charge
    {
        QVariant idRequisicaoProduto;
        QVariant dataMovimento;
        double codigoEmpresa = 0;
        QVariant codigoObjetoCusto;
        QVariant codigoEmpenho;
        QString usuario;
    };

    // Stores `boxes` on the requisition, each valued at its material's average cost on the
    // movement date; `afterEachItem` runs inside the transaction after each item is written.
    // A box no longer free since it was listed, or taken by another terminal meanwhile, is
    // refused; any failure stores none of them.
    void store(const QList<Box> &boxes, const Charge &charge, const std::function<void()> &afterEachItem);
    // The box the store was at when it ended, refused or failed: an index into the boxes, or
    // -1 when it ended at none (the requisition closed meanwhile, the commit failed).
    int lastBox() const { return m_lastBox; }

private:
    // The average cost of a material for a company on a date; 0 when there is none.
    double averageCost(double company, const QVariant &date, double material);
    void writeItem(const Box &box, const Charge &charge);
    // Why a listed lot may no longer leave, or empty when it still may.
    QString whyNoLongerFree(const QVariant &idLoteEntrada);

    ItemGate &m_gate;
    Query m_writer;
    Query m_lotNow;
    Query m_averageCost;
    QHash<double, double> m_unitCosts;
    int m_lastBox = -1;
};
