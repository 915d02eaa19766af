#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/Query.h"

#include <optional>

class ItemAccounts;

// The rules every requisition item passes before it is stored, whichever window posts it:
// no product under inventory, no blocked material, a box that exists, is free and is in the
// requisition's warehouse, an account and cost object that suit the movement type, the
// account and the user, no box requisitioned twice, no movement before the box's invoice,
// a product active in the warehouse. A refused item shows one message and aborts silently,
// so the row stays as typed and an enclosing save rolls back.
class ItemGate
{
public:
    // What the gate asks of the item window, shown or not.
    class ItemWindow
    {
    public:
        enum class Field { Account, CostObject, Product };

        virtual ItemAccounts &accounts() = 0;
        virtual bool BuscaCaixaTerceiro(const QString &codigoProduto, double peso, bool setaDados) = 0;
        // Moves the focus to the field when it can take it.
        virtual void focusWhenPossible(Field field) = 0;

    protected:
        ~ItemWindow() = default;
    };

    // An item as the item window was shown with it; empty for a new one.
    struct ShownItem
    {
        QString numeroCaixa;
        QString codProduto;
        double peso = 0;

        // Does a third party's item still name the box it was shown with? Its box is the one
        // its product and weight identify, so a change of either asks for the box again.
        bool sameThirdPartyBox(const Dataset &item) const;
    };

    // The requisition the item belongs to, and the item as the item window was shown with it.
    struct Context
    {
        const Dataset &header;
        // The movement date as the header shows it.
        QString headerDate;
        const ShownItem &shown;
    };

    explicit ItemGate(Database &db);

    // The refusal of an account without cost centre for a movement type that requires a cost object.
    static const QString &costObjectDemandOfType();
    // The refusal of an account the product's material group may not be charged to.
    static const QString &accountNotForProduct();

    void check(Dataset &item, const Context &context, ItemWindow &window);
    // The "já foi requisitada" message when the item's box is on any requisition item.
    std::optional<QString> whereRequisitioned(const Dataset &item);
    void refuseIfRequisitioned(const Dataset &item);
    void refuseIfRequisitioned(const QVariant &idLoteEntrada, const QString &numeroCaixa);

private:
    std::optional<QString> whereRequisitioned(const QVariant &idLoteEntrada, const QString &numeroCaixa);
    void refuseUnderInventory(const Dataset &item, const Context &context);
    void refuseBlockedMaterial(const Dataset &item);
    void refuseThirdPartyBoxNotFound(Dataset &item, const ShownItem &shown, ItemWindow &window);
    void refuseManualOrigin();
    void refuseWithoutBox(const Dataset &item);
    void resolveBox(Dataset &item);
    void refuseBoxOfAnotherWarehouse(const Dataset &item, const Context &context);
    void refuseIncompleteAccounting(const Dataset &item, const Context &context, ItemWindow &window);
    // Keeps the item's lot to the box its number names: none without a number.
    static void dropLotWithoutBox(Dataset &item);
    void refuseAccountNotForProduct(const Dataset &item, const Context &context, ItemWindow &window);
    void refuseCostObjectNotAllowed(const Dataset &item, const Context &context, ItemWindow &window);
    void refuseMovementBeforeInvoice(const Dataset &item, const Context &context);
    void refuseInactiveInWarehouse(const Dataset &item, const Context &context, ItemWindow &window);
    void refuseCostObjectDemandOfType(const Dataset &item, const Context &context, ItemWindow &window);

    Query m_inventory;
    Query m_blockedMaterial;
    Query m_box;
    Query m_accounted;
    Query m_costCentre;
    Query m_requisitioned;
    Query m_invoice;
    Query m_stock;
};
