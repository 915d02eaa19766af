/*
 * Answers questions about the account and cost object an item is charged to, partly from an
 * account row that stays open and partly from short queries. `openAccount` loads that row into
 * `Q_ContaContabil`; the two flags, `accountKey` and the cost object statement read it, so they
 * describe whichever account was opened last. The group and product questions bind a query of
 * their own, read it and close it, leaving the shared row alone. `costObjectLookup` opens an
 * account itself and so replaces the row that other callers see.
 */
#include "requisition/ItemAccounts.h"

#include "platform/db/SqlLines.h"

namespace {

// Grouping gives one row per commitment, and quantidade counts the joined rows behind it;
// `groupAccount` accepts the commitment only when that count is 1.
const QStringList groupAccountStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ G.CODIGO_EMPENHO, E.DESCRICAO, COUNT(1) quantidade
      FROM KELTA_MAT.GRUPO G, KELTA_MAT.FAMILIA F, KELTA_MAT.MATERIAL M, KELTA_GER.EMPENHO E
     WHERE F.CODIGO_GRUPO = G.CODIGO_GRUPO
       AND M.CODIGO_GRUPO = F.CODIGO_GRUPO AND M.CODIGO_FAMILIA = F.CODIGO_FAMILIA
       AND M.CODIGO_GRUPO = G.CODIGO_GRUPO
       AND E.CODIGO_EMPENHO = G.CODIGO_EMPENHO
       AND M.CODIGO_MATERIAL = :codigo_material
     GROUP BY G.CODIGO_EMPENHO, E.DESCRICAO
)");

// possui_objeto_custo is a count, not a flag. codigo_objeto_custo is filled only when that count
// is 1, because HAVING drops the subquery's row otherwise: an account with 3 cost objects gives a
// count of 3 and a null code. The left join keeps the account's row when there is no code to
// describe.
const QStringList accountStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ x.*, o.descricao descricao_objeto
      FROM (SELECT e.codigo_empenho, e.descricao descricao_empenho, c.possui_centro_custo,
                   (SELECT COUNT(*) FROM kelta_fis.conta_contabil_objeto_custo co
                     WHERE co.codigo_conta_contabil = c.codigo_conta_contabil) possui_objeto_custo,
                   (SELECT MAX(co.codigo_objeto_custo) FROM kelta_fis.conta_contabil_objeto_custo co
                     WHERE co.codigo_conta_contabil = c.codigo_conta_contabil
                    HAVING COUNT(*) = 1) codigo_objeto_custo,
                   c.codigo_conta_contabil, c.conta
              FROM kelta_ger.empenho e, kelta_fis.conta_contabil c
             WHERE e.codigo_empenho = c.conta
               AND e.codigo_empenho = :codigo_empenho
               AND (c.codigo_empresa = :codigo_empresa
                    OR c.codigo_empresa IN (SELECT f.codigo_empresa FROM kelta_fis.filial f
                                             WHERE f.codigo_empresa_filial = :codigo_empresa))) x
      LEFT JOIN kelta_ger.objeto_custo o ON o.codigo_objeto_custo = x.codigo_objeto_custo
)");

// The consumption tab of the material's group and family, the group's own commitment, or
// any commitment when the group allows every one; always a leaf account of the company or
// of its head company.
const QStringList allowedForProductStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ x.codigo_empenho
      FROM (SELECT e.codigo_empenho
              FROM kelta_ven.produto p
              JOIN kelta_mat.material m ON m.codigo_material = p.codigo_material
              JOIN kelta_mat.grupo_objeto_empenho g
                ON g.codigo_grupo = m.codigo_grupo AND g.codigo_familia = m.codigo_familia
              JOIN kelta_ger.empenho e ON e.codigo_empenho = g.codigo_empenho
             WHERE p.sequencial_produto = :sequencial_produto
               AND e.codigo_empenho = :codigo_empenho
               AND e.ativo = 1 AND e.tipo_empenho_financeiro = 1
            UNION
            SELECT g.codigo_empenho
              FROM kelta_ven.produto p
              JOIN kelta_mat.material m ON m.codigo_material = p.codigo_material
              JOIN kelta_mat.grupo g ON g.codigo_grupo = m.codigo_grupo
             WHERE p.sequencial_produto = :sequencial_produto
               AND g.codigo_empenho = :codigo_empenho
               AND g.permite_todas_contas_consumo = 0
            UNION
            SELECT e.codigo_empenho
              FROM kelta_ven.produto p
              JOIN kelta_mat.material m ON m.codigo_material = p.codigo_material
              JOIN kelta_mat.grupo g ON g.codigo_grupo = m.codigo_grupo
              JOIN kelta_ger.empenho e ON e.codigo_empenho = :codigo_empenho
             WHERE p.sequencial_produto = :sequencial_produto
               AND g.permite_todas_contas_consumo = 1) x
      JOIN kelta_fis.conta_contabil cc ON x.codigo_empenho = cc.conta
     WHERE (cc.codigo_empresa = :codigo_empresa
            OR cc.codigo_empresa IN (SELECT f.codigo_empresa FROM kelta_fis.filial f
                                      WHERE f.codigo_empresa_filial = :codigo_empresa))
       AND kelta_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0
)");

// Begins with AND and relies on the alias x, so it fits only at the end of the product statement,
// whose last clause is its outer WHERE.
const QString activeFinancial =
    QStringLiteral("       AND EXISTS (SELECT 1 FROM kelta_ger.empenho ef WHERE ef.codigo_empenho = x.codigo_empenho"
                   "                      AND ef.ativo = 1 AND ef.tipo_empenho_financeiro = 1)");

} // namespace

ItemAccounts::ItemAccounts(Database &db)
    : Q_ContaContabil(db),
      m_groupAccount(db),
      m_allowedForProduct(db),
      m_activeFinancialForProduct(db),
      m_costObject(db)
{
    Q_ContaContabil.setSql(accountStatement);
    m_groupAccount.setSql(groupAccountStatement);
    m_allowedForProduct.setSql(allowedForProductStatement);
    m_activeFinancialForProduct.setSql(allowedForProductStatement + QStringList{activeFinancial});
}

void ItemAccounts::openAccount(const QVariant &codigoEmpenho, double empresa)
{
    Q_ContaContabil.close();
    // A null account is searched as commitment 0, so the row of the account opened before does not
    // stay behind.
    Q_ContaContabil.setParam(QStringLiteral("codigo_empenho"), codigoEmpenho.isNull() ? QVariant(0.0) : codigoEmpenho);
    Q_ContaContabil.setParam(QStringLiteral("codigo_empresa"), empresa);
    Q_ContaContabil.open();
}

int ItemAccounts::possuiCentroCusto() const
{
    // Zero means either that the account's flag is 0 or that no account is open; `accountFound`
    // tells the two apart.
    return accountFound() ? Q_ContaContabil.field(QStringLiteral("POSSUI_CENTRO_CUSTO")).asInteger() : 0;
}

int ItemAccounts::possuiObjetoCusto() const
{
    return accountFound() ? Q_ContaContabil.field(QStringLiteral("POSSUI_OBJETO_CUSTO")).asInteger() : 0;
}

QVariant ItemAccounts::accountKey() const
{
    return accountFound() ? Q_ContaContabil.field(QStringLiteral("CODIGO_CONTA_CONTABIL")).value() : QVariant();
}

std::optional<ItemAccounts::GroupAccount> ItemAccounts::groupAccount(double codigoMaterial)
{
    m_groupAccount.setParam(QStringLiteral("codigo_material"), codigoMaterial);
    m_groupAccount.open();
    std::optional<GroupAccount> account;
    // No row, or a count other than 1, gives no account. Code and description are put in the
    // result before the query closes.
    if (!m_groupAccount.eof() && m_groupAccount.field(QStringLiteral("QUANTIDADE")).asInteger() == 1)
        account = GroupAccount{m_groupAccount.field(QStringLiteral("CODIGO_EMPENHO")).value(),
                               m_groupAccount.field(QStringLiteral("DESCRICAO")).asString()};
    m_groupAccount.close();
    return account;
}

bool ItemAccounts::allowedForProduct(double empresa, const QVariant &sequencialProduto, const QVariant &codigoEmpenho,
                                     Commitments commitments)
{
    // The two statements differ for commitments that come from the group itself. An inactive
    // commitment charged to a group with permite_todas_contas_consumo = 1 passes the plain
    // statement, since that branch of the union does not look at ativo, but fails the other, whose
    // extra condition applies to every branch. Commitments from grupo_objeto_empenho must be
    // active and financial in both.
    Query &allowedFor =
        commitments == Commitments::ActiveFinancialOnly ? m_activeFinancialForProduct : m_allowedForProduct;
    allowedFor.setParam(QStringLiteral("codigo_empresa"), empresa);
    allowedFor.setParam(QStringLiteral("sequencial_produto"), sequencialProduto);
    allowedFor.setParam(QStringLiteral("codigo_empenho"), codigoEmpenho);
    allowedFor.open();
    const bool allowed = !allowedFor.eof();
    allowedFor.close();
    return allowed;
}

// The inner select names its code column `codeColumn`, and the outer select is there so that the
// restriction can refer to it as a column of T. The same name must therefore replace %1 in both
// parts.
QStringList ItemAccounts::costObjectStatement(const QString &codeColumn, bool oneCostObject) const
{
    QStringList lines = sqlLines(R"(
        SELECT /*PRG#7636*/ T.* FROM(
        SELECT O.Descricao "Descrição", C.Codigo_Objeto_Custo "%1"
          FROM KELTA_GER.Objeto_Custo O, KELTA_GER.Objeto_Custo_Funcionario C, KELTA_RH.Funcionario F
         WHERE O.Codigo_Objeto_Custo = C.Codigo_Objeto_Custo
           AND C.Codigo_Funcionario = F.Codigo_Funcionario
           AND F.Username = user
           AND O.Ativo = 1
    )");
    lines.replaceInStrings(QStringLiteral("%1"), codeColumn);
    // Has to be added before the parenthesis closes, while the alias o is still visible.
    if (oneCostObject)
        lines.append(QStringLiteral("   AND o.codigo_objeto_custo = :codigo_objeto_custo"));
    lines.append(QStringLiteral(" )T "));
    // A count of 0 or 1 adds no restriction; a count of 3 does, and the statement then also needs
    // a value for :conta_contabil.
    if (restrictsCostObjects())
        lines += sqlLines(R"(
            WHERE exists (select 1 from kelta_fis.conta_contabil_objeto_custo co
                           where co.codigo_objeto_custo = T."%1"
                             and co.codigo_conta_contabil = :conta_contabil)
        )")
                     .replaceInStrings(QStringLiteral("%1"), codeColumn);
    return lines;
}

bool ItemAccounts::costObjectAllowed(const QVariant &codigoObjetoCusto)
{
    // The text depends on the account open at this moment, so it is set again for each question,
    // and `openAccount` has to come first.
    m_costObject.setSql(costObjectStatement(QStringLiteral("Objeto de Custo"), true));
    // A restricted statement may have left a conta_contabil value behind, a parameter the
    // unrestricted one does not have.
    m_costObject.clearParams();
    m_costObject.setParam(QStringLiteral("codigo_objeto_custo"), codigoObjetoCusto);
    // Must be the same condition that adds the placeholder in `costObjectStatement`, or the
    // parameter and the text would not match.
    if (restrictsCostObjects())
        m_costObject.setParam(QStringLiteral("conta_contabil"), accountKey());
    m_costObject.open();
    const bool allowed = !m_costObject.eof();
    m_costObject.close();
    return allowed;
}

QString ItemAccounts::costObjectLookup(const QVariant &codigoEmpenho, double empresa)
{
    if (codigoEmpenho.isNull()) {
        // Opening commitment 0 of company 0 replaces the previous account, whose restriction would
        // otherwise shape this list.
        openAccount(QVariant(), 0);
        return costObjectStatement(QStringLiteral("Código"), false).join(u'\n');
    }
    openAccount(codigoEmpenho, empresa);
    // The lookup is handed over as plain text with nothing bound, so the account key is written
    // into it. An unrestricted statement has no placeholder, and the replacement then changes
    // nothing.
    return costObjectStatement(QStringLiteral("Objeto de Custo"), false)
        .join(u'\n')
        .replace(QLatin1String(":conta_contabil"), accountKey().toString());
}
