/*
 * Checks a requisition item against its header before it is saved, and completes it on the way.
 * `check` runs the rules in order, and the first one broken ends the run with a message, in some
 * cases after asking the window to focus the field to correct. The order matters: the box is
 * settled first, its lot is then stored in the item, and the later questions about earlier
 * requisitions and the entry invoice search by that lot. Questions about accounts go to the
 * window's `ItemAccounts`, whose open account changes as a result. The other queries belong to the
 * gate, are prepared once and are run through `firstRow`.
 */
#include "requisition/ItemGate.h"

#include "platform/db/SqlLines.h"
#include "platform/ui/Abort.h"
#include "requisition/ItemAccounts.h"
#include "requisition/RequisitionMessages.h"
#include "requisition/RequisitionRecords.h"
#include "services/DatabaseHelpers.h"

namespace Column = RequisitionRecords::Column;
using namespace RequisitionMessages;

namespace {

// An inventory with situacao 1 stands in the way when the movement is dated on or before its stock
// base date, or when it has no base date. With a base date of the 10th, a movement of the 10th is
// refused and one of the 11th passes.
const QStringList inventoryStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ i.id_inventario, i.data, p.codigo_produto || ' - ' || p.descricao produto
      FROM kelta_pcp.inventario i, kelta_pcp.inventario_produto ip, kelta_ven.produto p
     WHERE ip.id_inventario = i.id_inventario
       AND p.sequencial_produto = ip.sequencial_produto
       AND i.situacao = 1
       AND ip.sequencial_produto = :p_sequencial_produto
       AND ((:P_DATA_REQUISICAO <= I.DATA_BASE_ESTOQUE) OR (I.DATA_BASE_ESTOQUE IS NULL))
)");

// The material's latest block-history entry is a block.
const QStringList blockedMaterialStatement = sqlLines(R"(
    select /*PRG#7636*/ 1
      from kelta_mat.historico_bloqueio_material h, kelta_mat.material m, kelta_ven.produto p
     where h.codigo_material = m.codigo_material
       and p.codigo_material = m.codigo_material
       and p.sequencial_produto = :sequencial_produto
       and h.data = (select max(h2.data) from kelta_mat.historico_bloqueio_material h2
                      where h2.codigo_material = m.codigo_material)
       and h.tipo = 'B'
)");

// A free box of that number and exactly that weight.
const QStringList boxStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ ID_LOTE_ENTRADA FROM KELTA_PCP.LOTE_ENTRADA
     WHERE NUMERO_CAIXA = :numero_caixa
       AND ID_ITEM_PEDIDO_LOTE IS NULL and nvl(EXPEDIDO,0) = 0 and nvl(CANCELADO,0) = 0 AND PESO = :peso
)");

// Only the value 1 makes the accounting fields compulsory; a null flag or an unknown type does
// not.
const QStringList accountedStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ CONTABILIZAR FROM KELTA_MAT.TIPO_MOVIMENTACAO
     WHERE CODIGO_TIPO_MOVIMENTACAO = :codigo_tipo_movimentacao
)");

// Looks for the account in the company or in the company it is a branch of, the same rule
// `ItemAccounts` applies when it opens an account.
const QStringList costCentreStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ C.POSSUI_CENTRO_CUSTO
      FROM KELTA_GER.EMPENHO E, KELTA_FIS.CONTA_CONTABIL C
     WHERE E.CODIGO_EMPENHO = C.CONTA
       AND E.CODIGO_EMPENHO = :CODIGO_EMPENHO
       AND (C.CODIGO_EMPRESA = :CODIGO_EMPRESA
            OR C.CODIGO_EMPRESA IN (SELECT F.CODIGO_EMPRESA FROM KELTA_FIS.FILIAL F
                                     WHERE F.CODIGO_EMPRESA_FILIAL = :CODIGO_EMPRESA))
)");

// Any requisition item holding the lot counts, the item being checked included, which is why this
// is asked only when the box has changed.
const QStringList requisitionedStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ r.id_requisicao_produto, rp.documento, rp.data_movimento
      FROM kelta_ven.requisicao_produto_item r
      JOIN kelta_ven.requisicao_produto rp ON rp.id_requisicao_produto = r.id_requisicao_produto
     WHERE r.id_lote_entrada = :id_lote_entrada
)");

// Goes from the lot to its reception item and reception, and from there to the entry invoice with
// the same number, series and supplier. A missing series is read as X on both sides, because in
// SQL two nulls do not compare equal and an invoice without a series would never be matched.
const QStringList invoiceStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ ne.data_entrada, ne.nota_entrada
      FROM kelta_ven.item_recepcao_produto ir, kelta_pcp.lote_entrada le, kelta_ven.recepcao_produto r,
           kelta_mat.fornecedor f, kelta_mat.nota_entrada ne
     WHERE le.id_lote_entrada = :id_lote_entrada
       AND ir.id_item_recepcao_produto = le.id_item_recepcao_produto
       AND r.id_recepcao_produto = ir.id_recepcao_produto
       AND f.id_entidade = r.id_entidade
       AND ne.nota_entrada = r.nota_fiscal
       AND nvl(ne.serie, 'X') = nvl(r.serie, 'X')
       AND ne.codigo_fornecedor = f.codigo_fornecedor
)");

const QStringList stockStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ E.CODIGO_MATERIAL, M.NOME, E.ATIVO
      FROM KELTA_MAT.ESTOQUE E, KELTA_MAT.ALMOXARIFADO A, KELTA_MAT.MATERIAL M
     WHERE A.CODIGO_ALMOXARIFADO = E.CODIGO_ALMOXARIFADO
       AND M.CODIGO_MATERIAL = E.CODIGO_MATERIAL
       AND E.CODIGO_MATERIAL = :codigo_material
       AND A.CODIGO_ALMOXARIFADO = :codigo_almoxarifado
)");

QString text(const Dataset &row, const QString &column) { return row.field(column).asString(); }

// Spaces alone count as blank, so a field holding only spaces is treated as not filled in.
bool isBlank(const Dataset &row, const QString &column) { return text(row, column).trimmed().isEmpty(); }

// Runs `query` with `params` and hands it to `use` while it stands on its first row (or at
// its end when there is none); the query is closed again also when `use` refuses.
template <typename Use>
auto firstRow(Query &query, std::initializer_list<std::pair<QString, QVariant>> params, Use use)
{
    for (const auto &[name, value] : params)
        query.setParam(name, value);
    query.open();
    // The closing is done by a destructor because a refusal inside `use` never comes back to a
    // statement placed after the call. Without it the query would still be open when the next item
    // is checked.
    struct Closer
    {
        Query &query;
        ~Closer() { query.close(); }
    } closer{query};
    // The result is returned by value and built before `closer` runs, so `use` may read fields
    // freely but must not hand out a pointer into the row.
    return use(query);
}

[[noreturn]] void refuseAndFocus(const QString &message, QMessageBox::Icon icon, ItemGate::ItemWindow &window,
                                 ItemGate::ItemWindow::Field field)
{
    // The focus has to be asked for first, since nothing after the refusal runs.
    window.focusWhenPossible(field);
    refuseWithDialog(message, icon);
}

} // namespace

ItemGate::ItemGate(Database &db)
    : m_inventory(db),
      m_blockedMaterial(db),
      m_box(db),
      m_accounted(db),
      m_costCentre(db),
      m_requisitioned(db),
      m_invoice(db),
      m_stock(db)
{
    m_inventory.setSql(inventoryStatement);
    m_blockedMaterial.setSql(blockedMaterialStatement);
    m_box.setSql(boxStatement);
    m_accounted.setSql(accountedStatement);
    m_costCentre.setSql(costCentreStatement);
    m_requisitioned.setSql(requisitionedStatement);
    m_invoice.setSql(invoiceStatement);
    m_stock.setSql(stockStatement);
}

// The text is built at the first call and then shared, so the reference stays valid for the rest
// of the program.
const QString &ItemGate::costObjectDemandOfType()
{
    static const QString message = QStringLiteral(
        "Atenção. Não é permitido informar um \"Tipo Movimentação\" que \"Requer Objeto de Custo\" e uma Conta "
        "Contábil que Não \"Requer Objeto de Custo\". Por favor, verifique! ");
    return message;
}

const QString &ItemGate::accountNotForProduct()
{
    static const QString message = QStringLiteral(
        "Conta contábil não cadastrada na aba consumo do grupo de família do material deste produto OU conta não "
        "visível no módulo financeiro OU conta não é do último nível OU conta não está ativa, por favor, verifique !");
    return message;
}

bool ItemGate::ShownItem::sameThirdPartyBox(const Dataset &item) const
{
    return text(item, Column::numeroCaixa) == numeroCaixa && text(item, Column::produto) == codProduto
        && item.field(Column::peso).asFloat() == peso;
}

// A refusal can leave the item partly changed, because the lot may already have been cleared or
// replaced by then. The total is written only once every check has passed.
void ItemGate::check(Dataset &item, const Context &context, ItemWindow &window)
{
    // A new row is compared with nothing: what the item window showed last was another item.
    static const ShownItem newItem;
    // An existing row is compared with what the window showed, which decides whether its box has
    // to be searched again.
    const ShownItem &shown = item.state() == EditableRecord::State::Insert ? newItem : context.shown;
    const QString origem = text(item, Column::origem);
    refuseUnderInventory(item, context);
    refuseBlockedMaterial(item);
    // Comes before the box number is demanded, because the search can supply the number.
    if (origem == RequisitionRecords::origemTerceiro)
        refuseThirdPartyBoxNotFound(item, shown, window);
    if (origem == RequisitionRecords::origemManual)
        refuseManualOrigin();
    // From here on, an item without a box number can only be one of manual origin.
    if (origem != RequisitionRecords::origemManual)
        refuseWithoutBox(item);
    dropLotWithoutBox(item);
    // Asked after the third party's box was found: that search may have named another box.
    const bool boxChanged = text(item, Column::numeroCaixa) != shown.numeroCaixa;
    // Stores the lot that the requisition and invoice checks below search by, so it must run
    // before them. An unchanged box keeps the lot it has.
    if (boxChanged)
        resolveBox(item);
    // A third party's box is exempt: its warehouse is not compared with the header's.
    if (origem != RequisitionRecords::origemTerceiro)
        refuseBoxOfAnotherWarehouse(item, context);
    refuseIncompleteAccounting(item, context, window);
    // The account can still be blank here when the movement type is not accounted, and then there
    // is nothing to compare with the product.
    if (!isBlank(item, Column::codigoEmpenho))
        refuseAccountNotForProduct(item, context, window);
    if (!isBlank(item, Column::codigoEmpenho) && !isBlank(item, Column::codigoObjetoCusto))
        refuseCostObjectNotAllowed(item, context, window);
    // The search does not leave out the item's own row, so asking about an unchanged box of a
    // saved item would find the item itself and refuse it.
    if (boxChanged)
        refuseIfRequisitioned(item);
    refuseMovementBeforeInvoice(item, context);
    refuseInactiveInWarehouse(item, context, window);
    refuseCostObjectDemandOfType(item, context, window);
    // Reached only when nothing was refused, so a refused item keeps the total it had.
    item.setValue(Column::valorTotal, RequisitionRecords::valorTotal(item));
}

void ItemGate::refuseUnderInventory(const Dataset &item, const Context &context)
{
    // The search uses the header's date value; `headerDate` is only the text shown in the message.
    // If several inventories match, the first row is the one named.
    firstRow(m_inventory,
             {{QStringLiteral("p_sequencial_produto"), item.field(Column::sequencialProduto).value()},
              {QStringLiteral("P_DATA_REQUISICAO"), context.header.field(Column::dataMovimento).value()}},
             [&](Query &inventory) {
                 if (!inventory.eof())
                     refuseWithDialog(QStringLiteral("Atenção! Não é possível fazer a Requisição do Produto %1 com "
                                                     "Data de Movimento %2 pois existe o Inventário %3 Data %4 "
                                                     "Iniciado!")
                                          .arg(inventory.field(QStringLiteral("PRODUTO")).asString(),
                                               context.headerDate,
                                               inventory.field(QStringLiteral("ID_INVENTARIO")).asString(),
                                               inventory.field(QStringLiteral("DATA")).asString()),
                                      QMessageBox::Critical);
             });
}

void ItemGate::refuseBlockedMaterial(const Dataset &item)
{
    // No row means not blocked, which also covers a material that has no block history.
    firstRow(m_blockedMaterial, {{QStringLiteral("sequencial_produto"), item.field(Column::sequencialProduto).value()}},
             [](Query &blocked) {
                 if (!blocked.eof())
                     refuseWithDialog(
                         QStringLiteral("Não é possível realizar esta operação com um material bloqueado !"),
                         QMessageBox::Critical);
             });
}

// Lets the window search for the box again unless the item is an existing one whose number,
// product and weight are as they were shown. The search can change the box number, so callers must
// read the number again afterwards.
void ItemGate::refuseThirdPartyBoxNotFound(Dataset &item, const ShownItem &shown, ItemWindow &window)
{
    // The state is tested as well as the values, so a new row is searched for whatever it is
    // compared with.
    const bool unchanged = item.state() != EditableRecord::State::Insert && shown.sameThirdPartyBox(item);
    if (!unchanged && !window.BuscaCaixaTerceiro(text(item, Column::produto), item.field(Column::peso).asFloat(), true))
        refuse(QStringLiteral("Caixa de Terceiro não encontrada/expedida/cancelada! Tente informar outro peso."),
               QMessageBox::Critical);
}

void ItemGate::refuseManualOrigin()
{
    // A setting that is not a number converts to 0, so manual origin is refused only when the
    // value is exactly 2.
    if (ConfigValor(QStringLiteral("versao_controle_estoque")).toInt() == 2)
        refuse(QStringLiteral("Origem Produto \"Manual\" não permitida para Versão Controle Estoque 2! "),
               QMessageBox::Critical, QStringLiteral("Erro"));
}

void ItemGate::refuseWithoutBox(const Dataset &item)
{
    if (isBlank(item, Column::numeroCaixa))
        refuse(QStringLiteral("Número da Caixa não informado!"), QMessageBox::Critical);
}

void ItemGate::dropLotWithoutBox(Dataset &item)
{
    // A lot left over from a box number since erased would tie the item to a box it no longer
    // names.
    if (isBlank(item, Column::numeroCaixa))
        item.setValue(Column::idLoteEntrada, QVariant());
}

void ItemGate::resolveBox(Dataset &item)
{
    // Number and weight are both needed to find a row, so the right number with a different weight
    // gives no lot.
    const QVariant lot = firstRow(m_box,
                                  {{QStringLiteral("numero_caixa"), text(item, Column::numeroCaixa)},
                                   {QStringLiteral("peso"), item.field(Column::peso).asFloat()}},
                                  [](Query &box) { return box.eof() ? QVariant() : box.fields().first().value(); });
    // Stored before the refusal on purpose of order: when nothing is found the old lot is cleared
    // too, and the item cannot keep the lot of a different box.
    item.setValue(Column::idLoteEntrada, lot);
    if (lot.isNull())
        refuse(QStringLiteral("Caixa não encontrada!"), QMessageBox::Critical);
}

void ItemGate::refuseBoxOfAnotherWarehouse(const Dataset &item, const Context &context)
{
    const QChar quote = u'"';
    // The codes are compared as text. A box in warehouse 3 is refused for a header of warehouse 5,
    // and so is a box whose item has no warehouse while the header has one; an item without a box
    // number is let through.
    if (text(item, Column::codigoAlmoxarifado) != text(context.header, Column::codigoAlmoxarifado)
        && !isBlank(item, Column::numeroCaixa))
        refuseWithDialog(QStringLiteral("Esta Etiqueta Encontra-se no Almoxarifado: ") + quote
                             + text(item, Column::almoxarifado) + quote
                             + QStringLiteral(" . Não é Possível Fazer a Requisição da Mesma para o Almoxarifado: ")
                             + quote + text(context.header, Column::nome) + quote,
                         QMessageBox::Warning);
}

void ItemGate::refuseIncompleteAccounting(const Dataset &item, const Context &context, ItemWindow &window)
{
    // For a type that is not accounted the method ends here, and neither an account nor a cost
    // object is demanded by it.
    const bool accounted = firstRow(
        m_accounted,
        {{QStringLiteral("codigo_tipo_movimentacao"), context.header.field(Column::codigoTipoMovimentacao).value()}},
        [](Query &type) { return !type.eof() && type.fields().first().asInteger() == 1; });
    if (!accounted)
        return;
    // Comes before the cost object question, which needs an account to search by.
    if (isBlank(item, Column::codigoEmpenho))
        refuseAndFocus(QStringLiteral("O Tipo de Movimentação informado exige que o campo Conta Contábil seja "
                                      "informado. \nPreencha esse campo para continuar!"),
                       QMessageBox::Information, window, ItemWindow::Field::Account);
    const double empresa = context.header.field(Column::codigoEmpresa).asFloat();
    // The account's POSSUI_CENTRO_CUSTO flag is what makes the cost object compulsory. An account
    // not found for the company demands nothing here; whether it may be used at all is left to the
    // product check that follows.
    const bool needsCostObject =
        firstRow(m_costCentre,
                 {{QStringLiteral("CODIGO_EMPENHO"), item.field(Column::codigoEmpenho).value()},
                  {QStringLiteral("CODIGO_EMPRESA"), empresa}},
                 [](Query &account) { return !account.eof() && account.fields().first().asInteger() == 1; });
    if (needsCostObject && isBlank(item, Column::codigoObjetoCusto))
        refuseAndFocus(QStringLiteral("A Conta Contábil informada necessita de Objeto de Custo. \nPreencha esse "
                                      "campo para continuar!"),
                       QMessageBox::Information, window, ItemWindow::Field::CostObject);
}

void ItemGate::refuseAccountNotForProduct(const Dataset &item, const Context &context, ItemWindow &window)
{
    // Leaves the last argument at its default, so where the group allows every account the choice
    // is not narrowed to active financial ones.
    if (!window.accounts().allowedForProduct(context.header.field(Column::codigoEmpresa).asFloat(),
                                             item.field(Column::sequencialProduto).value(),
                                             item.field(Column::codigoEmpenho).value()))
        refuseWithDialog(accountNotForProduct(), QMessageBox::Warning);
}

void ItemGate::refuseCostObjectNotAllowed(const Dataset &item, const Context &context, ItemWindow &window)
{
    // The row's own account, whichever way it came: typed, from a lookup, or fixed by the
    // material's group (which never passes the account field's exit).
    window.accounts().openAccount(item.field(Column::codigoEmpenho).value(),
                                  context.header.field(Column::codigoEmpresa).asFloat());
    // Answers for the account opened just above; without that call it would judge the cost object
    // by whichever account the window had open.
    if (!window.accounts().costObjectAllowed(item.field(Column::codigoObjetoCusto).value()))
        refuseWithDialog(QStringLiteral("Objeto custo não permitido pro usuário OU objeto custo não permitido pra "
                                        "conta informada OU objeto custo não está ativo, por favor, verifique !"),
                         QMessageBox::Warning);
}

// Takes lot and number from the row, so the lot must already have been resolved.
std::optional<QString> ItemGate::whereRequisitioned(const Dataset &item)
{
    return whereRequisitioned(item.field(Column::idLoteEntrada).value(), text(item, Column::numeroCaixa));
}

// Returns the message instead of refusing, so a caller can decide what to do with it. The search
// is by lot alone; `numeroCaixa` only goes into the text.
std::optional<QString> ItemGate::whereRequisitioned(const QVariant &idLoteEntrada, const QString &numeroCaixa)
{
    // A null lot matches no row in SQL and so counts as not requisitioned. When several
    // requisitions hold the lot, the message names the first one returned.
    return firstRow(m_requisitioned, {{QStringLiteral("id_lote_entrada"), idLoteEntrada}},
                    [&](Query &requisition) -> std::optional<QString> {
                        if (requisition.eof())
                            return std::nullopt;
                        return QStringLiteral(
                                   "A caixa %1 já foi requisitada na Requisção %2 do dia %3! Por favor, verifique! ")
                            .arg(numeroCaixa, requisition.field(QStringLiteral("ID_REQUISICAO_PRODUTO")).asString(),
                                 requisition.field(QStringLiteral("DATA_MOVIMENTO")).asString());
                    });
}

void ItemGate::refuseIfRequisitioned(const Dataset &item)
{
    refuseIfRequisitioned(item.field(Column::idLoteEntrada).value(), text(item, Column::numeroCaixa));
}

// Turns the message of `whereRequisitioned` into a refusal, and does nothing when the lot is in no
// requisition.
void ItemGate::refuseIfRequisitioned(const QVariant &idLoteEntrada, const QString &numeroCaixa)
{
    if (const auto message = whereRequisitioned(idLoteEntrada, numeroCaixa))
        refuseWithDialog(*message, QMessageBox::Critical);
}

void ItemGate::refuseMovementBeforeInvoice(const Dataset &item, const Context &context)
{
    firstRow(m_invoice, {{QStringLiteral("id_lote_entrada"), item.field(Column::idLoteEntrada).value()}},
             [&](Query &invoice) {
                 // A lot without an entry invoice, or an item without a lot, has no date to
                 // respect.
                 if (invoice.eof())
                     return;
                 const Field &entrada = invoice.field(QStringLiteral("DATA_ENTRADA"));
                 // Equal dates pass: with an invoice entered on the 12th, a movement of the 11th
                 // is refused and one of the 12th at the same time of day is not. Only the first
                 // invoice returned is compared.
                 if (context.header.field(Column::dataMovimento).asDateTime() < entrada.asDateTime())
                     refuseWithDialog(
                         QStringLiteral("Atenção a Data da Movimentação da Requisição não pode ser Menor "
                                        "que a Data de Entrada da Nota Fiscal! \nNF: %1 Data Entrada: "
                                        "%2. Por favor, verifique! ")
                             .arg(invoice.field(QStringLiteral("NOTA_ENTRADA")).asString(), entrada.asString()),
                         QMessageBox::Critical);
             });
}

void ItemGate::refuseInactiveInWarehouse(const Dataset &item, const Context &context, ItemWindow &window)
{
    const QVariant warehouse = context.header.field(Column::codigoAlmoxarifado).value();
    const std::optional<QString> inactive =
        firstRow(m_stock,
                 {{QStringLiteral("codigo_material"), text(item, Column::produto).toDouble()},
                  {QStringLiteral("codigo_almoxarifado"), warehouse}},
                 [](Query &stock) -> std::optional<QString> {
                     // Refuses only on a stock row whose flag reads 0; a material with no stock
                     // row in the warehouse passes.
                     if (stock.eof() || stock.field(QStringLiteral("ATIVO")).asInteger() != 0)
                         return std::nullopt;
                     return stock.field(QStringLiteral("CODIGO_MATERIAL")).asString() + u'-'
                         + stock.field(QStringLiteral("NOME")).asString();
                 });
    // The refusal waits until `firstRow` has returned, so the query is already closed when the
    // window is asked to move the focus; the code and name come out of it as text.
    if (inactive)
        refuseAndFocus(QStringLiteral("Produto: %1, não está ativado para o almoxarifado %2\nPor favor verifique!")
                           .arg(*inactive, text(context.header, Column::codigoAlmoxarifado)),
                       QMessageBox::Warning, window, ItemWindow::Field::Product);
}

void ItemGate::refuseCostObjectDemandOfType(const Dataset &item, const Context &context, ItemWindow &window)
{
    // Opened again because the cost object check, which also opens it, is skipped when the account
    // or the cost object is blank, and the flag read below would then belong to another account.
    window.accounts().openAccount(item.field(Column::codigoEmpenho).value(),
                                  context.header.field(Column::codigoEmpresa).asFloat());
    // The flag also reads 0 when no account is found, so a type that requires a cost object
    // refuses an item without an account here, even if the type is not accounted.
    if (context.header.field(Column::requerObjetoCusto).asInteger() == 1 && window.accounts().possuiCentroCusto() == 0)
        refuseAndFocus(costObjectDemandOfType(), QMessageBox::Critical, window, ItemWindow::Field::Account);
}
