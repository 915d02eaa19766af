#pragma once

#include "platform/db/Query.h"

#include <QDateTime>
#include <QVariant>

#include <optional>

// Finds the plant's boxes (lots of kelta_pcp.lote_entrada) that may leave the warehouse: by
// own box number, or by product and weight read from another producer's label. A box that
// exists but may not leave (on a pallet, produced after the movement, an open return,
// blocked) is refused with its message and a silent abort; a box that is not there, or is
// shipped, cancelled or reserved for an order, is simply not found.
class BoxLookup
{
public:
    explicit BoxLookup(Database &db);

    struct Box
    {
        double sequencialProduto = 0;
        QString codigoProduto;
        double codigoMaterial = 0;
        QString numeroCaixa;
        QVariant idLoteEntrada;
        double peso = 0;
        // One, or the box's own quantity for products counted by the unit.
        double quantidade = 1;
        QVariant codigoAlmoxarifado;
        // "code - name" of the box's warehouse.
        QString almoxarifado;
    };

    std::optional<Box> ownBox(const QString &numeroCaixa, const QDateTime &dataMovimento);
    // The most recently produced box of the company's with the product and exactly that weight.
    std::optional<Box> thirdPartyBox(const QString &codigoProduto, double peso, const QDateTime &dataMovimento,
                                     double codigoEmpresa);

    // Refusals of a box that may not leave yet, whether read alone or on a pallet: produced
    // after the movement, or returned by a customer and the return not settled.
    static void refuseIfProducedAfter(const QString &numeroCaixa, const QVariant &dataProducao,
                                      const QDateTime &dataMovimento);
    static void refuseIfOpenReturn(const QString &especieMovimento, const QVariant &liberado);

    // Why a blocked lot may not leave: the block's own text (the pallet's wording with
    // `onPallet`), or the production block's.
    QString blockedMessage(const QVariant &idLoteEntrada, bool onPallet);

private:
    void refuseIfOnPalletOrLate(Query &box, const QDateTime &dataMovimento);
    void refuseIfBlocked(Query &box);

    Query m_ownBox;
    Query m_thirdPartyBox;
    Query m_blockHistory;
};
