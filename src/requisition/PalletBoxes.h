#pragma once

#include "platform/db/Query.h"

#include <QHash>
#include <QList>
#include <QVariant>

#include <optional>

class BoxLookup;
class DatabaseError;
class ItemAccounts;
class ItemGate;

// A pallet of the plant, and its boxes written as items of a requisition. The boxes of one
// pallet are stored together or not at all: a pallet half requisitioned is a wrong stock
// figure that nobody sees.
class PalletBoxes
{
public:
    PalletBoxes(Database &db, ItemAccounts &accounts, BoxLookup &boxes, ItemGate &gate);

    struct Pallet
    {
        double idPallet = 0;
        QString tipo;
        // The pallet's product; none for a mixed pallet.
        double sequencialProduto = 0;
        QString codigoProduto;
        double codigoMaterial = 0;
        QString descricaoProduto;

        bool mixed() const { return tipo == QLatin1String("M"); }
    };

    // The pallet number in a label or a code: the digits after its first character (the
    // label's prefix, normally "P"). Anything else there is a conversion error.
    static double palletNumber(const QString &code);
    // A whole number typed into a pallet field; anything else is a conversion error.
    static double wholeNumber(const QString &text);
    std::optional<Pallet> find(double idPallet);

    // A product and its average cost on the day of the movement in the company.
    struct Product
    {
        double sequencialProduto = 0;
        QString codigoProduto;
        double codigoMaterial = 0;
        QString descricao;
        double custo = 0;
    };
    std::optional<Product> product(const QString &codigoProduto, const QVariant &dataMovimento,
                                   const QVariant &empresa);

    struct Requisition
    {
        QVariant idRequisicaoProduto;
        QVariant codigoEmpresa;
        QVariant dataMovimento;
        QVariant codigoAlmoxarifado;
    };
    // What every item of the pallet is charged to and at. `valorUnitario` is the pallet
    // product's cost; a mixed pallet's boxes are charged at their own products' costs.
    struct Charge
    {
        double codigoEmpenho = 0;
        double codigoObjetoCusto = 0;
        QString unidade;
        double valorUnitario = 0;
    };
    // Writes every box of the pallet as an item, in one transaction, once each box has passed
    // the checks of a box read alone. A refusal or a failing write shows its message, stores
    // nothing and aborts.
    void store(const Pallet &pallet, const Requisition &requisition, const Charge &charge);

private:
    struct Box
    {
        QVariant idLoteEntrada;
        QString numeroCaixa;
        QVariant sequencialProduto;
        double codigoMaterial = 0;
        double peso = 0;
        double quantidade = 1;
        QVariant codigoAlmoxarifado;
        bool bloqueado = false;
        QVariant dataProducao;
        QString especieMovimento;
        QVariant liberado;
    };
    QList<Box> boxesOn(double idPallet);
    void refuseAccounting(const Box &first, const Requisition &requisition, const Charge &charge);
    void refuseLeaving(const Box &box, const Requisition &requisition);
    // Each material's cost on the movement day, for the boxes of a mixed pallet.
    QHash<double, double> averageCosts(const QList<Box> &boxes, const Requisition &requisition);
    double averageCost(double codigoMaterial, const Requisition &requisition);
    void setInsertValues(const Box &box, const Requisition &requisition, const Charge &charge, double valorUnitario,
                         const QString &usuario);
    [[noreturn]] void refuseFailedInsert(const Box &box, const DatabaseError &error);

    ItemAccounts &m_accounts;
    BoxLookup &m_boxes;
    ItemGate &m_gate;
    Query m_pallet;
    Query m_product;
    Query m_boxesOn;
    Query m_averageCost;
    Query m_insert;
};
