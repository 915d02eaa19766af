#pragma once

#include "platform/db/Query.h"

#include <functional>
#include <optional>

class BoxLookup;

// A leftover box scanned into a requisition, without a window: the box looked up by its
// number, then the checks that decide whether it may leave, in their order, each with the
// message the clerk is to see.
//
//   LeftoverScan scan(db, boxLookup);
//   scan.lookUp(box, requisition);
//   if (const auto refusal = scan.refusal(box, requisition, inProductionOrder)) ...show it...;
//   else ...store an item of scan.lot()...;
class LeftoverScan
{
public:
    LeftoverScan(Database &db, BoxLookup &boxLookup);

    // What the checks need of the requisition the box is scanned into.
    struct Requisition
    {
        QVariant dataMovimento;
        QVariant codigoEmpresa;
        double codigoAlmoxarifado = 0;
        QString nomeAlmoxarifado;
    };

    struct Refusal
    {
        enum class Severity { Warning, Error };
        QString message;
        Severity severity = Severity::Warning;
    };

    // Reads the box's newest lot; a number that is not all digits names none.
    void lookUp(const QString &box, const Requisition &requisition);
    // The first check the looked-up box fails; `inProductionOrder` tells whether a product
    // (its SEQUENCIAL_PRODUTO) is among the requisition's production order's.
    std::optional<Refusal> refusal(const QString &box, const Requisition &requisition,
                                   const std::function<bool(const QVariant &)> &inProductionOrder);
    // The looked-up lot, with what the new item takes from it.
    Query &lot() { return m_lot; }

private:
    Query m_lot;
    BoxLookup &m_boxLookup;
};
