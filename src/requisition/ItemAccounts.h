#pragma once

#include "platform/db/Dataset.h"
#include "platform/db/Query.h"

#include <QVariant>

// The account ("Conta Contábil", a commitment code) and cost object an item is charged to:
// which account a product's material group fixes, what an account demands of the cost
// object, whether an account may be charged for a product and whether the user may charge
// a cost object to it. The item window shows `Q_ContaContabil`'s row; the item gate and the
// pallet reading ask the same questions. Each statement is prepared once per owner.
class ItemAccounts
{
public:
    explicit ItemAccounts(Database &db);

    // The account `codigoEmpenho` of `empresa` or of the company `empresa` is a branch of:
    // codigo_empenho, descricao_empenho, possui_centro_custo, possui_objeto_custo (how many
    // cost objects the account admits), codigo_objeto_custo (the only one, when there is
    // one), codigo_conta_contabil, conta, descricao_objeto. No row when there is no account.
    Dataset Q_ContaContabil;
    void openAccount(const QVariant &codigoEmpenho, double empresa);
    bool accountFound() const { return !Q_ContaContabil.isEmpty(); }
    int possuiCentroCusto() const;
    int possuiObjetoCusto() const;

    // The commitment a material's group fixes, when exactly one does.
    struct GroupAccount
    {
        QVariant codigoEmpenho;
        QString descricao;
    };
    std::optional<GroupAccount> groupAccount(double codigoMaterial);

    // Which commitments a group that allows every one admits: any (an item), or the active
    // financial ones only (a batch, which asks that of every commitment).
    enum class Commitments { AnyTheGroupAllows, ActiveFinancialOnly };
    // May commitment `codigoEmpenho` be charged for product `sequencialProduto` of `empresa`?
    bool allowedForProduct(double empresa, const QVariant &sequencialProduto, const QVariant &codigoEmpenho,
                           Commitments commitments = Commitments::AnyTheGroupAllows);

    // May the database user charge `codigoObjetoCusto` to the account last opened?
    bool costObjectAllowed(const QVariant &codigoObjetoCusto);

    // The statement of the cost objects the database user may charge: "Descrição" and
    // `codeColumn`; restricted to the cost objects of the account last opened when it admits
    // several; with `oneCostObject`, only :codigo_objeto_custo.
    QStringList costObjectStatement(const QString &codeColumn, bool oneCostObject) const;
    // The value of :conta_contabil for a restricted statement.
    QVariant accountKey() const;

    // The lookup of the cost objects the user may charge to account `codigoEmpenho` of `empresa`:
    // "Descrição" and "Objeto de Custo"; without an account, every one the user may
    // charge, "Descrição" and "Código".
    QString costObjectLookup(const QVariant &codigoEmpenho, double empresa);

private:
    bool restrictsCostObjects() const { return possuiObjetoCusto() > 1; }

    Query m_groupAccount;
    Query m_allowedForProduct;
    Query m_activeFinancialForProduct;
    Query m_costObject;
};
