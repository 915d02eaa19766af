/*
 * Builds the SQL text of lookup lists and runs none of it. An account list is layered:
 * consumptionTab and everyCommitmentTheGroupAllows select commitments, the public function joins
 * two such selections with UNION ALL, and leafAccountsOf wraps the result. The unit list nests the
 * other way, around whatever statement selects the materials. Codes are written into the text
 * through RequisitionRecords::codeText, so no parameter is left to bind.
 */
#include "requisition/ItemLookups.h"

#include "requisition/RequisitionRecords.h"

namespace ItemLookups {
namespace {

// Keeps the commitments of `commitments` ("Descrição", "Código") that are leaf accounts of
// the company or of its head company.
QString leafAccountsOf(const QString &commitments, double empresa)
{
    // The quoted alias "Código" is case-sensitive, so a statement passed in must name its code
    // column exactly so. The parentheses around the two company tests matter: AND binds tighter
    // than OR, and without them the leaf test would apply to the head company's accounts alone.
    return QStringLiteral("SELECT X.* FROM(%1)X "
                          "JOIN kelta_fis.conta_contabil cc ON X.\"Código\" = cc.conta "
                          "WHERE (cc.codigo_empresa = %2 OR cc.codigo_empresa IN (SELECT f.codigo_empresa "
                          "FROM kelta_fis.filial f WHERE f.codigo_empresa_filial = %2)) "
                          "AND kelta_fis.pkg_conta_contabil.possui_filhos(cc.codigo_conta_contabil) = 0")
        .arg(commitments, RequisitionRecords::codeText(empresa));
}

// The active financial commitments of the consumption tab of the product's group and
// family, when the group's `permite_todas_contas_consumo` is `permiteTodas`.
QString consumptionTab(double sequencialProduto, int permiteTodas)
{
    // A tab row must match the material's group and its family. A group whose flag is null matches
    // neither 0 nor 1 and yields nothing.
    return QStringLiteral("SELECT DISTINCT e.descricao \"Descrição\", e.codigo_empenho \"Código\" "
                          "FROM kelta_ven.produto p JOIN kelta_mat.material m ON m.codigo_material = p.codigo_material "
                          "JOIN kelta_mat.grupo gr ON gr.codigo_grupo = m.codigo_grupo "
                          "JOIN kelta_mat.grupo_objeto_empenho g ON g.codigo_grupo = m.codigo_grupo "
                          "AND g.codigo_familia = m.codigo_familia "
                          "JOIN kelta_ger.empenho e ON e.codigo_empenho = g.codigo_empenho "
                          "WHERE sequencial_produto = %1 AND gr.permite_todas_contas_consumo = %2 AND e.ativo = 1 "
                          "AND e.tipo_empenho_financeiro = 1")
        .arg(RequisitionRecords::codeText(sequencialProduto))
        .arg(permiteTodas);
}

// Every active commitment (financial ones only with `financialOnly`), when the group of the
// product's material allows every one.
QString everyCommitmentTheGroupAllows(double sequencialProduto, bool financialOnly)
{
    // The filter brings its own leading space, as it lands directly after the 1 of e.ativo = 1.
    // The EXISTS does not depend on the commitment, so it admits the whole list or none of it.
    return QStringLiteral("SELECT e.descricao \"Descrição\", e.codigo_empenho \"Código\" FROM kelta_ger.empenho e "
                          "WHERE e.ativo = 1%1 AND EXISTS (SELECT 1 FROM kelta_ven.produto p JOIN kelta_mat.material m "
                          "ON m.codigo_material = p.codigo_material JOIN kelta_mat.grupo gr "
                          "ON gr.codigo_grupo = m.codigo_grupo "
                          "WHERE sequencial_produto = %2 AND gr.permite_todas_contas_consumo = 1)")
        .arg(financialOnly ? QStringLiteral(" AND e.tipo_empenho_financeiro = 1") : QString(),
             RequisitionRecords::codeText(sequencialProduto));
}

} // namespace

QString products()
{
    return QStringLiteral(
        "SELECT /*PRG#7636*/ CODIGO_PRODUTO \"Código\", DESCRICAO \"Descrição\" FROM KELTA_VEN.PRODUTO");
}

QString units(const QString &materials)
{
    // One arg call fills all three %1 places. An empty `materials` would leave IN () and break the
    // statement. The outer DISTINCT merges a unit that several branches find.
    return QStringLiteral("SELECT /*PRG#7636*/ DISTINCT u.descricao \"Descrição\", v.codigo_unidade_medida \"Código\" "
                          "FROM (SELECT codigo_unidade_medida FROM kelta_mat.material WHERE codigo_material IN (%1) "
                          "UNION ALL SELECT codigo_unidade_medida FROM kelta_ven.produto WHERE codigo_material IN (%1) "
                          "UNION ALL SELECT codigo_unidade_medida FROM kelta_mat.unidade_equivalente "
                          "WHERE codigo_material IN (%1)) v "
                          "JOIN kelta_mat.unidade_medida u ON u.codigo_unidade_medida = v.codigo_unidade_medida")
        .arg(materials);
}

QString materialsOnPallet(double idPallet)
{
    return QStringLiteral("SELECT p.codigo_material FROM kelta_pcp.lote_entrada l "
                          "JOIN kelta_ven.produto p ON p.sequencial_produto = l.sequencial_produto "
                          "WHERE l.id_pallet = %1")
        .arg(RequisitionRecords::codeText(idPallet));
}

QString itemAccounts(double sequencialProduto, double empresa)
{
    // The halves ask for opposite values of the group's flag, 0 and 1, so a group feeds one of
    // them at most and UNION ALL repeats nothing between them.
    return leafAccountsOf(consumptionTab(sequencialProduto, 0) + QStringLiteral(" UNION ALL ")
                              + everyCommitmentTheGroupAllows(sequencialProduto, false),
                          empresa);
}

QString batchAccounts(double sequencialProduto, double empresa)
{
    return leafAccountsOf(consumptionTab(sequencialProduto, 0) + QStringLiteral(" UNION ALL ")
                              + everyCommitmentTheGroupAllows(sequencialProduto, true),
                          empresa);
}

QString palletAccounts(double sequencialProduto, bool mixed, double empresa)
{
    // A mixed pallet ignores the product. Otherwise the tab is read for both flag values, so a
    // group that allows every account is still held to its tab here, unlike in itemAccounts.
    const QString commitments = mixed
        ? QStringLiteral("SELECT e.descricao \"Descrição\", e.codigo_empenho \"Código\" FROM kelta_ger.empenho e "
                         "WHERE e.ativo = 1 AND e.tipo_empenho_financeiro = 1")
        : consumptionTab(sequencialProduto, 0) + QStringLiteral(" UNION ALL ") + consumptionTab(sequencialProduto, 1);
    return leafAccountsOf(commitments, empresa);
}

} // namespace ItemLookups
