/*
 * Turns the boxes of a pallet into items of a requisition, all of them or none. palletNumber
 * reduces a code to a number, find reads the pallet, and store does the rest: it reads the boxes,
 * checks the account and each box, looks up costs where boxes differ in material, and then inserts
 * one item per box in a single transaction. Those checks and cost queries stay ahead of the
 * transaction; the test for a closed requisition runs inside it. The queries get their text once,
 * in the constructor, and are reused with new parameters.
 */
#include "requisition/PalletBoxes.h"

#include "platform/db/Database.h"
#include "platform/db/DatabaseError.h"
#include "platform/db/SqlLines.h"
#include "requisition/BoxLookup.h"
#include "requisition/ItemAccounts.h"
#include "requisition/ItemGate.h"
#include "requisition/RequisitionMessages.h"
#include "requisition/RequisitionRecords.h"
#include "requisition/RequisitionState.h"
#include "services/DatabaseHelpers.h"

#include <QHash>

using namespace RequisitionMessages;

namespace {

// The product is outer-joined so that a pallet without one is still found; its product columns are
// then null.
const QStringList palletStatement{
    QStringLiteral("SELECT /*PRG#7636*/ pa.id_pallet, pa.tipo, pr.sequencial_produto, pr.codigo_produto, "
                   "pr.codigo_material, pr.descricao descricao_produto FROM kelta_pcp.pallet pa "
                   "LEFT JOIN kelta_ven.produto pr ON pr.sequencial_produto = pa.sequencial_produto "
                   "WHERE pa.id_pallet = :id_pallet")};

const QStringList productStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ p.sequencial_produto, p.codigo_produto, p.codigo_material, p.descricao,
           kelta_mat.custo_medio(p.codigo_material, :data, :empresa ) custo
      FROM kelta_ven.produto p
     WHERE p.codigo_produto = :codigo_produto
)");

// A null CANCELADO counts as not cancelled, while EXPEDIDO must be 0 for the box to be listed.
// Quantity is 1 unless the product is counted by quantity. There is no ORDER BY, so the order of
// the boxes is not fixed.
const QStringList boxesOnStatement{
    QStringLiteral("SELECT /*PRG#7636*/ l.id_lote_entrada, l.numero_caixa, l.sequencial_produto, p.codigo_material, "
                   "l.peso, l.codigo_almoxarifado, CASE WHEN (p.apuracao_quantidade_expedida = 1) THEN l.quantidade "
                   "ELSE 1 END quantidade, l.bloqueado, l.data_producao, l.especie_movimento, l.liberado "
                   "FROM kelta_pcp.lote_entrada l, kelta_ven.produto p "
                   "WHERE p.sequencial_produto = l.sequencial_produto AND l.id_pallet = :id_pallet "
                   "AND nvl(l.cancelado,0) = 0 AND l.expedido = 0")};

const QStringList averageCostStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ kelta_mat.custo_medio(:codigo_material, :data, :empresa) custo FROM DUAL
)");

// A charge without an account carries 0, which goes into the row as null.
QVariant nullWhenZero(double value) { return value == 0 ? QVariant() : QVariant(value); }

} // namespace

PalletBoxes::PalletBoxes(Database &db, ItemAccounts &accounts, BoxLookup &boxes, ItemGate &gate)
    : m_accounts(accounts),
      m_boxes(boxes),
      m_gate(gate),
      m_pallet(db),
      m_product(db),
      m_boxesOn(db),
      m_averageCost(db),
      m_insert(db)
{
    m_pallet.setSql(palletStatement);
    m_product.setSql(productStatement);
    m_boxesOn.setSql(boxesOnStatement);
    m_averageCost.setSql(averageCostStatement);
    m_insert.setSql(RequisitionRecords::itemInsertFromPallet());
}

// Drops the first character unchecked and reads at most 14 characters after it: P00000000000123XY
// gives 00000000000123, that is 123. Fourteen digits stay below 2^53, so the double holds the
// number exactly. A code of one character or none leaves an empty text, which wholeNumber rejects.
double PalletBoxes::palletNumber(const QString &code)
{
    constexpr int prefixLength = 1;
    constexpr int maxDigits = 14;
    return wholeNumber(code.trimmed().mid(prefixLength, maxDigits));
}

double PalletBoxes::wholeNumber(const QString &text)
{
    bool ok = false;
    // toLongLong takes a whole number in the C locale, so empty text, decimals and thousands
    // separators fail, while leading zeros are accepted.
    const qlonglong number = text.trimmed().toLongLong(&ok);
    if (!ok)
        throw DatabaseError(QStringLiteral("'%1' não é um valor inteiro válido").arg(text.trimmed()));
    return double(number);
}

std::optional<PalletBoxes::Pallet> PalletBoxes::find(double idPallet)
{
    m_pallet.setParam(QStringLiteral("id_pallet"), idPallet);
    m_pallet.open();
    std::optional<Pallet> pallet;
    if (!m_pallet.eof())
        pallet = Pallet{m_pallet.field(QStringLiteral("ID_PALLET")).asFloat(),
                        m_pallet.field(QStringLiteral("TIPO")).asString(),
                        m_pallet.field(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat(),
                        m_pallet.field(QStringLiteral("CODIGO_PRODUTO")).asString(),
                        m_pallet.field(QStringLiteral("CODIGO_MATERIAL")).asFloat(),
                        m_pallet.field(QStringLiteral("DESCRICAO_PRODUTO")).asString()};
    m_pallet.close();
    return pallet;
}

// An empty result means no product has that code. The cost comes with the product, taken for the
// given company on the movement date.
std::optional<PalletBoxes::Product> PalletBoxes::product(const QString &codigoProduto, const QVariant &dataMovimento,
                                                         const QVariant &empresa)
{
    m_product.setParam(QStringLiteral("codigo_produto"), codigoProduto);
    m_product.setParam(QStringLiteral("data"), dataMovimento);
    m_product.setParam(QStringLiteral("empresa"), empresa);
    m_product.open();
    std::optional<Product> found;
    if (!m_product.eof())
        found = Product{m_product.field(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat(),
                        m_product.field(QStringLiteral("CODIGO_PRODUTO")).asString(),
                        m_product.field(QStringLiteral("CODIGO_MATERIAL")).asFloat(),
                        m_product.field(QStringLiteral("DESCRICAO")).asString(),
                        m_product.field(QStringLiteral("CUSTO")).asFloat()};
    m_product.close();
    return found;
}

void PalletBoxes::store(const Pallet &pallet, const Requisition &requisition, const Charge &charge)
{
    const QString usuario = UsuarioBanco();
    const QList<Box> boxes = boxesOn(pallet.idPallet);
    // This refusal must not return, since boxes.first() below needs at least one box.
    if (boxes.isEmpty())
        refuse(QStringLiteral("Nenhuma caixa encontrada para o Pallet informado !"));
    // Account 0 means none was given, so there is nothing to check. The first box speaks for the
    // whole pallet, which suits only a pallet of one product; a mixed one skips this check.
    if (charge.codigoEmpenho != 0 && !pallet.mixed())
        refuseAccounting(boxes.first(), requisition, charge);
    // Read before the writing starts: a cost that cannot be read counts as 0, and the writing
    // goes on after no failed statement.
    const QHash<double, double> costOfMaterial =
        pallet.mixed() ? averageCosts(boxes, requisition) : QHash<double, double>();
    // Each box is checked before the first insert, so a refusal shows its dialog while store has
    // no transaction open.
    for (const Box &box : boxes)
        refuseLeaving(box, requisition);
    // Points to the box whose insert is running and is null at other times, which is how the catch
    // tells a failed insert from other failures. `boxes` is declared outside the try, so the
    // pointer still holds in the catch.
    const Box *writing = nullptr;
    try {
        // Any failure stores none of the boxes: the statements need no savepoints of their own.
        Transaction transaction(m_insert.database(), Database::StatementFailure::AbandonsTheTransaction);
        // Tested inside the transaction that does the inserts; a refusal here leaves before the
        // commit, so nothing is stored.
        RequisitionState::refuseIfClosed(m_insert.database(), requisition.idRequisicaoProduto,
                                         RequisitionState::ItemChange::Add);
        for (const Box &box : boxes) {
            const double valorUnitario =
                pallet.mixed() ? costOfMaterial.value(box.codigoMaterial) : charge.valorUnitario;
            setInsertValues(box, requisition, charge, valorUnitario, usuario);
            // Set after setInsertValues, which draws a sequence number: a failure there is not a
            // failed insert of this box.
            writing = &box;
            m_insert.exec();
            // Cleared so that a failing commit is not blamed on the last box.
            writing = nullptr;
        }
        transaction.commit();
    } catch (const DatabaseError &error) {
        if (!writing)
            throw;
        // `transaction` was destroyed on leaving the try block, so the query behind this call runs
        // outside it.
        refuseFailedInsert(*writing, error);
    }
}

QList<PalletBoxes::Box> PalletBoxes::boxesOn(double idPallet)
{
    m_boxesOn.setParam(QStringLiteral("id_pallet"), idPallet);
    m_boxesOn.open();
    QList<Box> boxes;
    // Box is filled by position, so these values must keep the order of its members.
    for (; !m_boxesOn.eof(); m_boxesOn.next())
        boxes.append({m_boxesOn.field(QStringLiteral("ID_LOTE_ENTRADA")).value(),
                      m_boxesOn.field(QStringLiteral("NUMERO_CAIXA")).asString().trimmed(),
                      m_boxesOn.field(QStringLiteral("SEQUENCIAL_PRODUTO")).value(),
                      m_boxesOn.field(QStringLiteral("CODIGO_MATERIAL")).asFloat(),
                      m_boxesOn.field(QStringLiteral("PESO")).asFloat(),
                      m_boxesOn.field(QStringLiteral("QUANTIDADE")).asFloat(),
                      m_boxesOn.field(QStringLiteral("CODIGO_ALMOXARIFADO")).value(),
                      m_boxesOn.field(QStringLiteral("BLOQUEADO")).asInteger() == 1,
                      m_boxesOn.field(QStringLiteral("DATA_PRODUCAO")).value(),
                      m_boxesOn.field(QStringLiteral("ESPECIE_MOVIMENTO")).asString(),
                      m_boxesOn.field(QStringLiteral("LIBERADO")).value()});
    m_boxesOn.close();
    return boxes;
}

void PalletBoxes::refuseAccounting(const Box &first, const Requisition &requisition, const Charge &charge)
{
    const double empresa = requisition.codigoEmpresa.toDouble();
    if (!m_accounts.allowedForProduct(empresa, first.sequencialProduto, charge.codigoEmpenho))
        refuseWithDialog(QStringLiteral("Conta contábil não cadastrada na aba consumo do grupo de família do material "
                                        "do produto deste pallet OU conta não visível no módulo financeiro OU conta "
                                        "não é do último nível OU conta não está ativa, por favor, verifique !"),
                         QMessageBox::Warning);
    // costObjectAllowed receives only the cost object and judges it against the account opened
    // here, so this call must precede it.
    m_accounts.openAccount(charge.codigoEmpenho, empresa);
    if (!m_accounts.costObjectAllowed(charge.codigoObjetoCusto))
        refuseWithDialog(QStringLiteral("Objeto custo não permitido pro usuário OU objeto custo não permitido pra "
                                        "conta informada OU objeto custo não está ativo, por favor, verifique !"),
                         QMessageBox::Warning);
}

// A box that may not leave refuses the whole pallet: the checks of a box read alone, in the
// pallet's words where it has its own.
void PalletBoxes::refuseLeaving(const Box &box, const Requisition &requisition)
{
    if (box.bloqueado)
        refuseWithDialog(m_boxes.blockedMessage(box.idLoteEntrada, true), QMessageBox::Warning);
    BoxLookup::refuseIfProducedAfter(box.numeroCaixa, box.dataProducao, requisition.dataMovimento.toDateTime());
    BoxLookup::refuseIfOpenReturn(box.especieMovimento, box.liberado);
    // Both codes are compared as numbers, whatever type the variants hold.
    if (box.codigoAlmoxarifado.toDouble() != requisition.codigoAlmoxarifado.toDouble())
        refuse(QStringLiteral("O pallet informado contém caixas que não pertencem ao almoxarifado informado na "
                              "Requisição de Produtos."),
               QMessageBox::Critical);
}

// Asks the database once per material, not per box: 40 boxes of 2 materials take 2 queries. A
// material whose cost could not be read is kept as 0 and not asked again.
QHash<double, double> PalletBoxes::averageCosts(const QList<Box> &boxes, const Requisition &requisition)
{
    QHash<double, double> costs;
    for (const Box &box : boxes)
        if (!costs.contains(box.codigoMaterial))
            costs.insert(box.codigoMaterial, averageCost(box.codigoMaterial, requisition));
    return costs;
}

// A box of a mixed pallet is charged at its own material's cost; without one it costs 0.
double PalletBoxes::averageCost(double codigoMaterial, const Requisition &requisition)
{
    try {
        m_averageCost.setParam(QStringLiteral("codigo_material"), codigoMaterial);
        m_averageCost.setParam(QStringLiteral("data"), requisition.dataMovimento);
        m_averageCost.setParam(QStringLiteral("empresa"), requisition.codigoEmpresa);
        m_averageCost.open();
        const double cost = m_averageCost.eof() ? 0 : m_averageCost.fields().first().asFloat();
        m_averageCost.close();
        return cost;
    } catch (const DatabaseError &) {
        // Closed on this path too, so that the next material does not meet a query left open by
        // the failure.
        m_averageCost.close();
        return 0;
    }
}

void PalletBoxes::setInsertValues(const Box &box, const Requisition &requisition, const Charge &charge,
                                  double valorUnitario, const QString &usuario)
{
    const QString unidade = charge.unidade.trimmed();
    // The total rests on unit, unit price and weight; the quantity has no part in it. The unit is
    // trimmed first, so the total is worked out from the same text that is stored.
    const double valorTotal = RequisitionRecords::palletBoxTotal(unidade, valorUnitario, box.peso);
    const std::pair<const char *, QVariant> values[] = {
        {"id_lote_entrada", box.idLoteEntrada},
        {"id_requisicao_produto_item", ProximoSequencial(RequisitionRecords::itemSequence)},
        {"id_requisicao_produto", requisition.idRequisicaoProduto},
        {"sequencial_produto", box.sequencialProduto},
        {"codigo_objeto_custo", charge.codigoObjetoCusto},
        {"peso", box.peso},
        {"quantidade", box.quantidade},
        {"codigo_unidade_digitada", unidade},
        {"valor_unitario", valorUnitario},
        {"usuario", usuario},
        {"valor_total", valorTotal},
        {"codigo_empenho", nullWhenZero(charge.codigoEmpenho)}};
    // The names in the table must match the parameters of the insert statement set in the
    // constructor.
    for (const auto &[name, value] : values)
        m_insert.setParam(QLatin1String(name), value);
}

// Asked once the transaction is rolled back: another terminal may have taken the box since the
// pallet was read, and the clerk is told so; any other failure (a full disk, say) reaches the
// error window, which says it in the database's own words.
void PalletBoxes::refuseFailedInsert(const Box &box, const DatabaseError &error)
{
    // When the box turns out to be on an item already, this call does not return, and its message
    // takes the place of the database error.
    m_gate.refuseIfRequisitioned(box.idLoteEntrada, box.numeroCaixa);
    throw error;
}
