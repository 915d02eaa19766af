/*
 * Edits one requisition item directly in the detail window's item dataset, so the controls, the
 * lookups and the reader all meet in that one record. A product arrives as an own box, as a
 * product and weight, or by hand, and each way ends in CarregaProduto, which fetches the unit,
 * cost and group account before the total is computed. m_memory keeps the last product, unit and
 * cost object for the next item. The exit handlers compare with values captured when the window or
 * field was entered, so those must be taken before anything is changed. Pallet reading bypasses
 * the record and leaves storing to the panel.
 */
#include "requisition/U_RequisicaoProdutoItem.h"

#include "devices/ReaderPort.h"
#include "framework/C_PesquisaGlobal5.h"
#include "platform/db/SqlLines.h"
#include "platform/ui/Abort.h"
#include "platform/ui/DataControls.h"
#include "platform/ui/EventGuard.h"
#include "platform/ui/FieldLook.h"
#include "platform/ui/FieldRows.h"
#include "platform/ui/LookupKey.h"
#include "platform/ui/MessageService.h"
#include "platform/ui/ToolbarStrip.h"
#include "requisition/ItemLookups.h"
#include "requisition/PalletPanel.h"
#include "requisition/RequisitionMessages.h"
#include "requisition/RequisitionRecords.h"
#include "requisition/U_RequisicaoProdutoDetalhe.h"
#include "services/DatabaseHelpers.h"
#include "services/U_Datamodule_Library.h"

#include <QCheckBox>
#include <QHideEvent>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace Column = RequisitionRecords::Column;
using namespace RequisitionMessages;

namespace {

// The average cost depends on the date and company as well as the material, so CarregaProduto has
// to set all three parameters before it opens the query.
const QStringList productStatement{
    QStringLiteral("SELECT /*PRG#7636*/ p.sequencial_produto, p.codigo_produto, p.codigo_material, p.descricao, "
                   "p.movimentacao_producao, kelta_mat.custo_medio(p.codigo_material, :data, :empresa ) custo "
                   "from kelta_ven.produto p where p.codigo_produto = :codigo_produto")};

const QStringList unitStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ codigo_unidade_medida FROM KELTA_MAT.MATERIAL
    where codigo_material = :codigo_material
)");

const QStringList costObjectStatement = sqlLines(R"(
    SELECT /*PRG#7636*/ ativo, descricao from KELTA_ger.objeto_custo
    where codigo_objeto_custo = :codigo_objeto_custo
)");

// The order must follow the choices given to rgOrigemProduto in buildFields, because these values
// are compared with its itemIndex(): 0 is the own label, 1 the third-party label and 2 manual
// entry.
enum OriginIndex { ownLabel, thirdPartyLabel, manual };

DBEdit *codeField(QWidget *parent, const char *name)
{
    auto *field = new DBEdit(parent);
    field->setObjectName(QLatin1String(name));
    return field;
}

} // namespace

// The three lookup statements are set once here, and later calls only change parameters.
// buildFields has to run before connectHandlers, which attaches handlers to the widgets it
// creates.
TF_RequisicaoProdutoItem::TF_RequisicaoProdutoItem(TF_RequisicaoProdutoDetalhe *detail)
    : TF_DetailGrid5(detail),
      m_detail(detail),
      m_accounts(moduleDatabase()),
      m_product(moduleDatabase()),
      m_unit(moduleDatabase()),
      m_costObject(moduleDatabase())
{
    setObjectName(QStringLiteral("F_RequisicaoProdutoItem"));
    setWindowTitle(QStringLiteral("Item Requisição Produto"));
    m_product.setSql(productStatement);
    m_unit.setSql(unitStatement);
    m_costObject.setSql(costObjectStatement);
    toolbar()->addSeparator();
    B_Leitor = toolbar()->addButton(QStringLiteral("B_Leitor"), QStringLiteral("&Leitor"), QString());
    m_reader = new ReaderPort(ComPortLeitor, DataPacketLeitor, this,
                              [this](const QString &code) { DataPacketLeitorPacket(code); });
    buildFields();
    connectHandlers();
}

// Creates the controls and binds them to the detail's item dataset. The origin and pallet choices
// sit outside the two panels, so they stay visible when cbPalletClick swaps box entry for pallet
// entry.
void TF_RequisicaoProdutoItem::buildFields()
{
    QWidget *area = clientArea();
    auto *layout = new QVBoxLayout(area);
    rgOrigemProduto = new DBRadioGroup(QStringLiteral("Origem Produto"), area, 3);
    rgOrigemProduto->setObjectName(QStringLiteral("rgOrigemProduto"));
    cbPallet = new QCheckBox(QStringLiteral("Leitura de Pallet"), area);
    cbPallet->setObjectName(QStringLiteral("cbPallet"));
    layout->addWidget(rgOrigemProduto);
    layout->addWidget(cbPallet);

    pnlDadosCaixa = new QWidget(area);
    pnlDadosCaixa->setObjectName(QStringLiteral("pnlDadosCaixa"));
    layout->addWidget(pnlDadosCaixa);
    pnlDadosPallet = new PalletPanel(*this, *m_detail);
    layout->addWidget(pnlDadosPallet);
    pnlDadosPallet->hide();
    // From here on `area` is the box panel, so the fields, buttons and labels created below become
    // its children and disappear together when pallet reading hides it. The label lambda copies
    // `area` after this change for the same reason.
    area = pnlDadosCaixa;
    edNumeroCaixa = codeField(area, "edNumeroCaixa");
    edCodigoProduto = codeField(area, "edCodigoProduto");
    edCodigoProduto->setDigitsOnly(true);
    b_Produto = sideButton(area, QStringLiteral("b_Produto"), QStringLiteral("..."));
    DBEdit1 = codeField(area, "DBEdit1");
    DBEdit1->setDigitsOnly(true);
    b_conta = sideButton(area, QStringLiteral("b_conta"), QStringLiteral("..."));
    DBText1 = new DBText(area);
    edObjCusto = codeField(area, "edObjCusto");
    edObjCusto->setDigitsOnly(true);
    b_objeto = sideButton(area, QStringLiteral("b_objeto"), QStringLiteral("..."));
    edPeso = codeField(area, "edPeso");
    edUnidade = codeField(area, "edUnidade");
    edUnidade->setUpperCase(true);
    // The list shows the unit trimmed, as an expression whose length the result does not carry.
    edUnidade->setLengthLimit(RequisitionRecords::unidadeLength);
    b_unidade = sideButton(area, QStringLiteral("b_unidade"), QStringLiteral("..."));
    edQuantidade = codeField(area, "edQuantidade");
    for (QToolButton *button : {b_Produto, b_conta, b_objeto, b_unidade})
        button->setMinimumWidth(24);

    FieldRows rows(pnlDadosCaixa);
    const auto label = [area](const QString &caption) { return new QLabel(caption, area); };
    auto *descricao = new DBText(area);
    auto *descricaoObjeto = new DBText(area);
    rows.add(lblCaixa = label(QStringLiteral("Caixa")), edNumeroCaixa);
    rows.add(lblProduto = label(QStringLiteral("Produto")), edCodigoProduto, b_Produto, descricao);
    rows.add(label(QStringLiteral("Conta Contábil")), DBEdit1, b_conta, DBText1);
    rows.add(label(QStringLiteral("Objeto Custo")), edObjCusto, b_objeto, descricaoObjeto);
    rows.add(lblPeso = label(QStringLiteral("Peso")), edPeso);
    rows.add(label(QStringLiteral("Unid.")), edUnidade, b_unidade);
    rows.add(lblQuantidade = label(QStringLiteral("Quantidade")), edQuantidade);
    auto *valorUnitario = new DBText(area);
    auto *valorTotal = new DBText(area);
    auto *usuario = new DBText(area);
    rows.add(label(QStringLiteral("Valor Unitário")), valorUnitario);
    rows.add(label(QStringLiteral("Valor Total")), valorTotal);
    rows.add(label(QStringLiteral("Usuário")), usuario);

    // The controls edit the detail's own dataset and not a copy, so what a handler writes with
    // item().setValue and what the user types land in the same record.
    Dataset &items = m_detail->qryRequisicaoProdutoItem;
    rgOrigemProduto->setField(items, Column::origem,
                              {{QStringLiteral("Etiqueta Própria"), RequisitionRecords::origemPropria},
                               {QStringLiteral("Etiqueta Terceiro"), RequisitionRecords::origemTerceiro},
                               {QStringLiteral("Manual"), RequisitionRecords::origemManual}});
    edNumeroCaixa->setField(items, Column::numeroCaixa);
    edCodigoProduto->setField(items, Column::produto);
    descricao->setField(items, Column::descricao);
    DBEdit1->setField(items, Column::codigoEmpenho);
    DBText1->setField(items, Column::descricaoEmpenho);
    edObjCusto->setField(items, Column::codigoObjetoCusto);
    descricaoObjeto->setField(items, Column::descricaoObjeto);
    edPeso->setField(items, Column::peso);
    edUnidade->setField(items, Column::codigoUnidadeDigitada);
    edQuantidade->setField(items, Column::quantidade);
    valorUnitario->setField(items, Column::valorUnitario);
    valorTotal->setField(items, Column::valorTotal);
    valorTotal->setObjectName(QStringLiteral("valorTotal"));
    for (DBText *money : {valorUnitario, valorTotal})
        money->setDisplayFormat(QStringLiteral(",0.00"));
    usuario->setField(items, QStringLiteral("USUARIO"));
    FirstTabField = edNumeroCaixa;
    resize(520, 338);
}

// Ties each field to the step that completes the item when the field is left. Lookup buttons and
// their fields are paired twice, once for the click and once for the LookupKey, so a new lookup
// needs an entry in both places.
void TF_RequisicaoProdutoItem::connectHandlers()
{
    // Only a click by the user passes true and so empties the item's box and product data.
    // FormShow passes false, as it would otherwise wipe an item opened to be changed.
    rgOrigemProduto->onClick = [this] { applyOrigin(true); };
    connect(cbPallet, &QCheckBox::toggled, this, [this] { EventGuard::run([this] { cbPalletClick(); }); });
    // The product is noted before the box number can change it. If it was 120 and the new box
    // holds 300, CarregaProduto sees a difference and loads 300; if the box holds 120 again, it
    // need not query.
    edNumeroCaixa->onEnter = [this] { OldCodigoProduto = itemText(Column::produto); };
    edNumeroCaixa->onExit = [this] { edNumeroCaixaExit(); };
    edCodigoProduto->onExit = [this] { CarregaProduto(); };
    DBEdit1->onExit = [this] { DBEdit1Exit(); };
    edObjCusto->onExit = [this] { edObjCustoExit(); };
    edPeso->onExit = [this] { edPesoExit(); };
    edQuantidade->onExit = [this] { CalculaValor(); };
    // A unit typed by hand replaces the remembered one and is carried to the next item by
    // storeAndStartNext.
    edUnidade->onExit = [this] { m_memory.vCodigoUnidade = itemText(Column::codigoUnidadeDigitada); };
    const std::pair<QToolButton *, void (TF_RequisicaoProdutoItem::*)()> lookups[] = {
        {b_Produto, &TF_RequisicaoProdutoItem::b_ProdutoClick},
        {b_conta, &TF_RequisicaoProdutoItem::b_contaClick},
        {b_objeto, &TF_RequisicaoProdutoItem::b_objetoClick},
        {b_unidade, &TF_RequisicaoProdutoItem::b_unidadeClick}};
    for (const auto &[button, handler] : lookups)
        EventGuard::connect(button, &QToolButton::clicked, this, handler);
    EventGuard::connect(B_Leitor, &QToolButton::clicked, this, &TF_RequisicaoProdutoItem::B_LeitorClick);
    new LookupKey(edCodigoProduto, b_Produto);
    new LookupKey(DBEdit1, b_conta);
    new LookupKey(edObjCusto, b_objeto);
    new LookupKey(edUnidade, b_unidade);
}

Dataset &TF_RequisicaoProdutoItem::requisition() const { return m_detail->header(); }

Dataset &TF_RequisicaoProdutoItem::item() const { return m_detail->qryRequisicaoProdutoItem; }

bool TF_RequisicaoProdutoItem::itemEditing() const { return item().isEditing(); }

bool TF_RequisicaoProdutoItem::inserting() const { return item().state() == EditableRecord::State::Insert; }

QString TF_RequisicaoProdutoItem::itemText(const QString &column) const { return item().field(column).asString(); }

// Prepares the window for the current item. The order matters: old values are captured first, then
// the default origin is written, then applyOrigin sets up the fields for it, and only then is the
// focus placed on a field that came out enabled.
void TF_RequisicaoProdutoItem::FormShow()
{
    MainTable = &m_detail->qryRequisicaoProdutoItem;
    TF_DetailGrid5::FormShow();
    EventGuard::run([this] {
        // Unchecking emits toggled only if the box was checked. In that case cbPalletClick runs
        // and brings the box panel back before the rest of the window is prepared. Pallet reading
        // is offered for new items only.
        cbPallet->setChecked(false);
        cbPallet->setEnabled(inserting());
    });
    // These are the baseline for CarregaProduto. An existing item whose product and origin are
    // unchanged therefore keeps its stored unit and unit value when a field is left.
    OldCodigoProduto = itemText(Column::produto);
    OldOrigemProduto = itemText(Column::origem);
    // Keeps the box, product and weight the item had on opening, so that edNumeroCaixaExit and
    // edPesoExit can recognise the item's own box instead of treating it as a new one.
    m_detail->shownItem = {itemText(Column::numeroCaixa), OldCodigoProduto, item().field(Column::peso).asFloat()};
    if (inserting())
        item().setValue(Column::origem, m_detail->V_OrigemProduto);
    applyOrigin(false);
    // The reader settings belong to the company and the workstation, so they are read on each
    // showing. The port is configured only after they are loaded, and hideEvent closes it again.
    parametroPeriferico = CarregaParametroPeriferico(EmpresaAtual().toInt(), NomeEstacao());
    // An item opened only to be looked at takes nothing from the reader.
    B_Leitor->setEnabled(parametroPeriferico.TerminalSemPortaSerial == 0 && !opensReadOnly());
    if (B_Leitor->isEnabled())
        m_reader->configure(parametroPeriferico);
    if (edNumeroCaixa->isEnabled())
        edNumeroCaixa->setFocus();
    else if (edCodigoProduto->isEnabled())
        edCodigoProduto->setFocus();
    HabilitaOrigem();
}

// The origin decides which fields identify the product, so it can be chosen only while the item is
// new.
void TF_RequisicaoProdutoItem::HabilitaOrigem() { rgOrigemProduto->setEnabled(inserting()); }

bool TF_RequisicaoProdutoItem::palletReading() const { return cbPallet->isChecked(); }

// Swaps between box entry and pallet entry. Pallet reading fixes the origin to the own label and
// locks the choice; leaving it unlocks the choice and gives a new item its remembered values
// again.
void TF_RequisicaoProdutoItem::cbPalletClick()
{
    const bool pallet = palletReading();
    rgOrigemProduto->setEnabled(!pallet);
    if (pallet) {
        item().setValue(Column::origem, RequisitionRecords::origemPropria);
        // The origin was written to the dataset and not chosen in the group, so the group is told
        // to show it.
        rgOrigemProduto->refresh();
        pnlDadosCaixa->hide();
        pnlDadosPallet->start();
        pnlDadosPallet->show();
        pnlDadosPallet->edPallet->setFocus();
        return;
    }
    pnlDadosPallet->hide();
    // A number left from before must not stay in a new item, whereas an existing item keeps the
    // box it was stored with.
    if (inserting())
        edNumeroCaixa->clear();
    pnlDadosCaixa->show();
    if (edNumeroCaixa->isEnabled())
        edNumeroCaixa->setFocus();
    else if (edCodigoProduto->isEnabled())
        edCodigoProduto->setFocus();
    applyRememberedValues();
}

// The cost object and unit (and, for another producer's label, the product) a new item
// starts with. An item opened to be changed keeps its own.
void TF_RequisicaoProdutoItem::applyRememberedValues()
{
    if (!inserting())
        return;
    const double costObject = m_memory.vCodigoObjCusto;
    item().setValue(Column::codigoObjetoCusto, costObject);
    item().setValue(Column::descricaoObjeto, costObjectName(costObject));
    item().setValue(Column::codigoUnidadeDigitada, m_memory.vCodigoUnidade);
    // The product is carried over only for a third-party label, where the user enters product and
    // weight. With an own label it comes from the box, and in manual entry it is typed anew.
    if (rgOrigemProduto->itemIndex() == thirdPartyLabel) {
        item().setValue(Column::produto, m_memory.vCodigoProduto);
        item().setValue(Column::descricao,
                        BuscaValor(QStringLiteral("KELTA_VEN.PRODUTO"), QStringLiteral("DESCRICAO"),
                                   QStringLiteral("CODIGO_PRODUTO"), m_memory.vCodigoProduto));
    }
}

// Enables the fields that the origin needs: the box number for an own label, product and weight
// for the other two, and the quantity for manual entry alone.
void TF_RequisicaoProdutoItem::applyOrigin(bool clickedByUser)
{
    // A group without a selection reports -1, which becomes 0 here and is handled as an own label.
    const int origin = std::max(0, rgOrigemProduto->itemIndex());
    const bool own = origin == ownLabel;
    for (QWidget *widget : {static_cast<QWidget *>(lblCaixa), static_cast<QWidget *>(edNumeroCaixa)})
        widget->setEnabled(own);
    for (QWidget *widget : {static_cast<QWidget *>(lblProduto), static_cast<QWidget *>(edCodigoProduto),
                            static_cast<QWidget *>(lblPeso), static_cast<QWidget *>(edPeso)})
        widget->setEnabled(!own);
    lblQuantidade->setEnabled(origin == manual);
    edQuantidade->setEnabled(origin == manual);
    b_Produto->setVisible(!own);
    edCodigoProduto->setFixedWidth(own ? 91 : 64);
    // A new item starts with quantity 1. A third-party label leaves the quantity field disabled,
    // so this is the value it keeps, while an own box overwrites it with its own quantity. The
    // clearing below leaves the quantity out for that reason.
    if (inserting())
        item().setValue(Column::quantidade, 1.0);
    // Data gathered under the previous origin would not match the new one. A box number left
    // behind after switching to manual entry, for example, would still tie the item to that box.
    if (clickedByUser)
        for (const QString &column :
             {Column::numeroCaixa, Column::idLoteEntrada, Column::codigoAlmoxarifado, Column::almoxarifado,
              Column::produto, Column::peso, Column::codigoUnidadeDigitada, Column::valorUnitario, Column::valorTotal})
            item().setValue(column, QVariant());
    (own ? edNumeroCaixa : edCodigoProduto)->setFocus();
}

// Does nothing while the item is only being looked at, since a value can be written only to a
// record in edit or insert state.
void TF_RequisicaoProdutoItem::CalculaValor()
{
    if (itemEditing())
        item().setValue(Column::valorTotal, RequisitionRecords::valorTotal(item()));
}

// Loads what depends on the product, but only if the product or the origin differs from the
// captured values. With 120 before and 120 now under the same origin, no query runs and the unit
// typed by the user survives; with 300 now, the unit, description and cost are replaced.
void TF_RequisicaoProdutoItem::CarregaProduto()
{
    NewCodigoProduto = itemText(Column::produto);
    NewOrigemProduto = itemText(Column::origem);
    const bool changed = NewCodigoProduto != OldCodigoProduto || NewOrigemProduto != OldOrigemProduto;
    if (itemEditing() && !NewCodigoProduto.isEmpty() && changed) {
        m_product.setParam(QStringLiteral("codigo_produto"), NewCodigoProduto);
        // The cost is taken at the requisition's movement date and for its company, so an item
        // added later to an older requisition is valued as of that date.
        m_product.setParam(QStringLiteral("data"), requisition().field(Column::dataMovimento).value());
        m_product.setParam(QStringLiteral("empresa"), requisition().field(Column::codigoEmpresa).value());
        m_product.open();
        // An unknown code stays in the field for the user to correct, while the data derived from
        // the earlier product is removed so that it cannot be stored with the wrong code.
        if (m_product.eof()) {
            LimpaProduto();
        } else {
            m_memory.vSequencialProduto = m_product.field(QStringLiteral("SEQUENCIAL_PRODUTO")).asFloat();
            m_memory.vCodigoProduto = m_product.field(QStringLiteral("CODIGO_PRODUTO")).asString();
            // The material has to be in memory before the next steps: its unit is looked up from
            // it, and applyGroupAccount reads it from there.
            m_memory.vCodigoMaterial = m_product.field(QStringLiteral("CODIGO_MATERIAL")).asFloat();
            m_memory.vCodigoUnidade = UnidadeMaterial(m_memory.vCodigoMaterial);
            item().setValue(Column::sequencialProduto, m_memory.vSequencialProduto);
            item().setValue(Column::descricao, m_product.field(QStringLiteral("DESCRICAO")).value());
            item().setValue(Column::codigoUnidadeDigitada, m_memory.vCodigoUnidade);
            item().setValue(Column::valorUnitario, m_product.field(QStringLiteral("CUSTO")).value());
            applyGroupAccount();
        }
        m_product.close();
    } else if (itemEditing() && NewCodigoProduto.trimmed().isEmpty()) {
        LimpaProduto();
    }
    // Runs after either branch, because a loaded product changes the unit value and LimpaProduto
    // sets it to zero. An item without a product is left alone.
    if (!itemText(Column::produto).isEmpty())
        CalculaValor();
}

// A material whose group fixes one account gets it, and the account cannot be changed.
void TF_RequisicaoProdutoItem::applyGroupAccount()
{
    const auto account = m_accounts.groupAccount(m_memory.vCodigoMaterial);
    if (account) {
        item().setValue(Column::codigoEmpenho, account->codigoEmpenho);
        item().setValue(Column::descricaoEmpenho, account->descricao);
    }
    // The lock follows the product just loaded. If the next product's group fixes no account, the
    // field and its button open again, and an account already entered stays.
    DBEdit1->setEnabled(!account);
    b_conta->setEnabled(!account);
    DBText1->setEnabled(true);
}

// Forgets the product both in the memory and in the item, so neither this item nor the next one
// picks up the old identity. The product code itself is not touched, and the unit value becomes 0
// rather than null.
void TF_RequisicaoProdutoItem::LimpaProduto()
{
    m_memory.forgetProduct();
    m_memory.vCodigoUnidade.clear();
    for (const QString &column : {Column::sequencialProduto, Column::descricao, Column::codigoUnidadeDigitada})
        item().setValue(column, QVariant());
    item().setValue(Column::valorUnitario, 0.0);
}

// Returns an empty string if the material is not found. The query is closed before returning, so
// the next call opens it with its own parameter.
QString TF_RequisicaoProdutoItem::UnidadeMaterial(double codigoMaterial)
{
    m_unit.setParam(QStringLiteral("codigo_material"), codigoMaterial);
    m_unit.open();
    const QString unit = m_unit.eof() ? QString() : m_unit.fields().first().asString();
    m_unit.close();
    return unit;
}

// Looks the box up as of the requisition's movement date. On a miss the item keeps its values and
// only the remembered product is dropped, so the caller decides whether to tell the user.
bool TF_RequisicaoProdutoItem::BuscaCaixaPropria(const QString &caixa, bool setaDados)
{
    const auto box = m_detail->boxLookup.ownBox(caixa, requisition().field(Column::dataMovimento).asDateTime());
    if (!box) {
        m_memory.forgetProduct();
        return false;
    }
    takeBox(*box);
    item().setValue(Column::codigoAlmoxarifado, box->codigoAlmoxarifado);
    item().setValue(Column::almoxarifado, box->almoxarifado);
    if (setaDados) {
        // Writes the product code but not its description, unit or cost; the callers in this file
        // run CarregaProduto afterwards to fetch those.
        item().setValue(Column::produto, box->codigoProduto.toDouble());
        item().setValue(Column::peso, box->peso);
        item().setValue(Column::quantidade, box->quantidade);
        item().setValue(Column::numeroCaixa, box->numeroCaixa);
    }
    return true;
}

// Unlike an own box, this one is found by product and weight, which the item already holds, so
// only the box number is left to fill in. A miss returns false and drops the remembered product.
bool TF_RequisicaoProdutoItem::BuscaCaixaTerceiro(const QString &codigoProduto, double peso, bool setaDados)
{
    const auto box =
        m_detail->boxLookup.thirdPartyBox(codigoProduto, peso, requisition().field(Column::dataMovimento).asDateTime(),
                                          requisition().field(Column::codigoEmpresa).asFloat());
    if (!box) {
        m_memory.forgetProduct();
        return false;
    }
    takeBox(*box);
    if (setaDados)
        item().setValue(Column::numeroCaixa, box->numeroCaixa);
    return true;
}

// Remembers which product the box holds. The unit is not part of this and comes from the material
// when CarregaProduto loads the product.
void TF_RequisicaoProdutoItem::takeBox(const BoxLookup::Box &box)
{
    m_memory.vSequencialProduto = box.sequencialProduto;
    m_memory.vCodigoProduto = box.codigoProduto;
    m_memory.vCodigoMaterial = box.codigoMaterial;
}

// Does nothing while the window is hidden or the field is locked, because the item rules can also
// run for a scanned box without this window. Any field other than account or cost object leads to
// the product.
void TF_RequisicaoProdutoItem::focusWhenPossible(Field field)
{
    QWidget *target = field == Field::Account ? static_cast<QWidget *>(DBEdit1)
        : field == Field::CostObject          ? static_cast<QWidget *>(edObjCusto)
                                              : static_cast<QWidget *>(edCodigoProduto);
    if (isVisible() && target->isEnabled())
        target->setFocus();
}

// Accepts either a plain box number or a whole label. A code of 16 or more characters goes
// straight to PegaNumeroCaixa; a shorter one, such as 12345, is first tried as a box number and is
// read as a label only if no box has it.
void TF_RequisicaoProdutoItem::edNumeroCaixaExit()
{
    const QString code = edNumeroCaixa->text().trimmed();
    if (!code.isEmpty()) {
        constexpr int labelLength = 16;
        QString box = code;
        if (code.size() >= labelLength || !BuscaCaixaPropria(box, true))
            box = m_detail->PegaNumeroCaixa(code);
        // A number equal to the one the item was opened with is accepted without a search here, so
        // an unchanged item raises no message about its own box.
        if (box != m_detail->shownItem.numeroCaixa && !BuscaCaixaPropria(box, true))
            MessageService::show({advertencia, QStringLiteral("Caixa não encontrada ou já expedida/cancelada!"),
                                  QMessageBox::Critical, QMessageBox::Ok});
    }
    // Also runs for an empty number, and compares with the product noted when the field was
    // entered.
    CarregaProduto();
}

// Product and weight together identify a third-party box, so the search waits for a weight other
// than 0 and is skipped when both still describe the box the item was opened with. The total is
// recomputed in either case.
void TF_RequisicaoProdutoItem::edPesoExit()
{
    if (itemEditing() && item().field(Column::peso).asFloat() != 0 && rgOrigemProduto->itemIndex() == thirdPartyLabel
        && !m_detail->shownItem.sameThirdPartyBox(item()))
        BuscaCaixaTerceiro(edCodigoProduto->text(), item().field(Column::peso).asFloat(), true);
    CalculaValor();
}

// Checks the account and decides from it whether the cost object is fixed, free or not used. It is
// also called after a choice in the account lookup, so both ways of entering an account follow the
// same rules.
void TF_RequisicaoProdutoItem::DBEdit1Exit()
{
    m_accounts.openAccount(item().field(Column::codigoEmpenho).value(),
                           requisition().field(Column::codigoEmpresa).asFloat());
    // The writes below need a record in edit state, and the item may only have been browsed until
    // now.
    if (!itemEditing())
        item().edit();
    // Without a known account there is nothing to restrict the cost object, so its field is opened
    // and only the account's description is cleared.
    if (!m_accounts.accountFound()) {
        item().setValue(Column::descricaoEmpenho, QVariant());
        b_objeto->setEnabled(true);
        setEditable(edObjCusto, true);
        return;
    }
    // A requisition that demands a cost object cannot use an account without a cost centre, since
    // the last branch below would empty that very field.
    if (requisition().field(Column::requerObjetoCusto).asInteger() == 1 && m_accounts.possuiCentroCusto() == 0)
        refuse(ItemGate::costObjectDemandOfType(), QMessageBox::Critical, QStringLiteral("Erro"));
    const Dataset &account = m_accounts.Q_ContaContabil;
    item().setValue(Column::descricaoEmpenho, account.field(QStringLiteral("DESCRICAO_EMPENHO")).value());
    // Three cases follow. Cost centre 1 with cost object 1 takes the account's own cost object and
    // locks it; cost centre 1 with cost object 0 leaves the choice to the user and keeps the
    // current code; cost centre 0 empties the cost object and locks it.
    if (m_accounts.possuiCentroCusto() == 1 && m_accounts.possuiObjetoCusto() == 1) {
        item().setValue(Column::codigoObjetoCusto, account.field(Column::codigoObjetoCusto).value());
        item().setValue(Column::descricaoObjeto, account.field(Column::descricaoObjeto).value());
        b_objeto->setEnabled(false);
        setEditable(edObjCusto, false);
    } else if (m_accounts.possuiCentroCusto() != 0) {
        b_objeto->setEnabled(true);
        setEditable(edObjCusto, true);
    } else {
        item().setValue(Column::codigoObjetoCusto, QVariant());
        item().setValue(Column::descricaoObjeto, QVariant());
        b_objeto->setEnabled(false);
        setEditable(edObjCusto, false);
    }
    // This check depends on the item's product, so an account that exists can still be turned down
    // here. The focus returns to the account before the abort, so the user can correct it.
    if (!m_accounts.allowedForProduct(requisition().field(Column::codigoEmpresa).asFloat(),
                                      item().field(Column::sequencialProduto).value(),
                                      item().field(Column::codigoEmpenho).value())) {
        showDialog(ItemGate::accountNotForProduct(), QMessageBox::Warning);
        DBEdit1->setFocus();
        abortSilently();
    }
}

// An empty cost object is accepted and leaves the remembered one as it is. A code is remembered
// for the next item only once it is found and active.
void TF_RequisicaoProdutoItem::edObjCustoExit()
{
    if (!itemEditing() || itemText(Column::codigoObjetoCusto).isEmpty())
        return;
    const auto found = costObject(item().field(Column::codigoObjetoCusto).value());
    item().setValue(Column::descricaoObjeto, found ? QVariant(found->descricao) : QVariant());
    if (!found || !found->ativo) {
        // Cleared before the refusal, so that a missing or inactive code is not offered again on
        // the next item.
        m_memory.vCodigoObjCusto = 0;
        refuseWithDialog(found ? QStringLiteral("Objeto de Custo não esta Ativo!!")
                               : QStringLiteral("Objeto de Custo não encontrado!!"),
                         QMessageBox::Warning);
    }
    m_memory.vCodigoObjCusto = item().field(Column::codigoObjetoCusto).asFloat();
}

// An empty result means the code does not exist, while a result with `ativo` false means it exists
// but is out of use; edObjCustoExit gives a different message for each.
std::optional<TF_RequisicaoProdutoItem::CostObject>
TF_RequisicaoProdutoItem::costObject(const QVariant &codigoObjetoCusto)
{
    m_costObject.setParam(QStringLiteral("codigo_objeto_custo"), codigoObjetoCusto);
    m_costObject.open();
    std::optional<CostObject> found;
    if (!m_costObject.eof())
        found = CostObject{m_costObject.field(QStringLiteral("DESCRICAO")).asString(),
                           m_costObject.field(QStringLiteral("ATIVO")).asInteger() != 0};
    m_costObject.close();
    return found;
}

QVariant TF_RequisicaoProdutoItem::costObjectName(double codigoObjetoCusto)
{
    // 0 is how the memory says that no cost object is remembered, so it is not searched for.
    const auto found = codigoObjetoCusto > 0 ? costObject(codigoObjetoCusto) : std::nullopt;
    return found ? QVariant(found->descricao) : QVariant();
}

// Stores what was entered and goes on to a new item. A pallet that could not be stored stays in
// the panel for another try, because LimpaPallet runs only after GravaCaixasPallet succeeds.
void TF_RequisicaoProdutoItem::B_NovoClick()
{
    if (palletReading()) {
        ExecutaOnExit();
        if (pnlDadosPallet->GravaCaixasPallet())
            pnlDadosPallet->LimpaPallet();
    } else {
        storeAndStartNext();
    }
    // The ordinary path may already have opened the next record, and a pallet reading may still
    // have its own open. A new one is started only if neither is the case.
    if (!itemEditing())
        Novo();
    HabilitaOrigem();
}

// Takes the remembered values before the base class stores the item and moves on, then writes them
// into the new record.
void TF_RequisicaoProdutoItem::storeAndStartNext()
{
    const double costObject = m_memory.vCodigoObjCusto;
    const QVariant costObjectDescription = costObjectName(costObject);
    const QString unit = m_memory.vCodigoUnidade;
    TF_DetailGrid5::B_NovoClick();
    // With nothing remembered the new record keeps its cost object untouched, instead of receiving
    // the code 0.
    if (costObject > 0) {
        item().setValue(Column::codigoObjetoCusto, costObject);
        item().setValue(Column::descricaoObjeto, costObjectDescription);
    }
    item().setValue(Column::codigoUnidadeDigitada, unit);
    // Labels of another producer are often entered in series, so the product is repeated and the
    // focus goes to the weight. CarregaProduto comes after the unit was written, so when it loads
    // the product, that product's unit wins.
    if (rgOrigemProduto->itemIndex() == thirdPartyLabel) {
        item().setValue(Column::produto, m_memory.vCodigoProduto);
        CarregaProduto();
        edPeso->setFocus();
    }
}

// In pallet reading the panel stores the boxes, and the window stays open if that fails. Otherwise
// the base class stores the single item.
void TF_RequisicaoProdutoItem::B_GravaClick()
{
    if (!palletReading()) {
        TF_DetailGrid5::B_GravaClick();
        return;
    }
    ExecutaOnExit();
    if (pnlDadosPallet->GravaCaixasPallet())
        close();
}

bool TF_RequisicaoProdutoItem::confirmClose()
{
    // The record of a pallet reading stays empty: the boxes were stored by themselves.
    if (palletReading()) {
        Cancela();
        return true;
    }
    return TF_DetailGrid5::confirmClose();
}

bool TF_RequisicaoProdutoItem::BuscaPallet(const QString &pallet, bool setaDados)
{
    return pnlDadosPallet->BuscaPallet(pallet, setaDados);
}

// Writing the chosen code to the dataset does not leave the field, so CarregaProduto is called
// directly. A cancelled search returns null and changes nothing.
void TF_RequisicaoProdutoItem::b_ProdutoClick()
{
    edCodigoProduto->setFocus();
    const QVariant code = F_PesquisaGlobal5->Open(ItemLookups::products(), 1, 2, 1, pgStyle::pgWordSearch, QString());
    if (code.isNull())
        return;
    item().setValue(Column::produto, code.toDouble());
    CarregaProduto();
}

// The search is limited to units for the remembered material. The choice enters the memory when
// the focus leaves edUnidade.
void TF_RequisicaoProdutoItem::b_unidadeClick()
{
    edUnidade->setFocus();
    const QVariant code =
        F_PesquisaGlobal5->Open(ItemLookups::units(RequisitionRecords::codeText(m_memory.vCodigoMaterial)), 2, 1, 1,
                                pgStyle::pgWordSearch, QString());
    if (!code.isNull())
        item().setValue(Column::codigoUnidadeDigitada, code);
}

// The list depends on the account, if one is entered. The chosen code then goes through
// edObjCustoExit like a typed one, which checks it and remembers it.
void TF_RequisicaoProdutoItem::b_objetoClick()
{
    edObjCusto->setFocus();
    const QVariant account =
        itemText(Column::codigoEmpenho).isEmpty() ? QVariant() : item().field(Column::codigoEmpenho).value();
    const QVariant code = F_PesquisaGlobal5->Open(
        m_accounts.costObjectLookup(account, requisition().field(Column::codigoEmpresa).asFloat()), 2, 1, 1,
        pgStyle::pgWordSearch, QString());
    if (code.isNull())
        return;
    item().setValue(Column::codigoObjetoCusto, code);
    edObjCustoExit();
}

void TF_RequisicaoProdutoItem::b_contaClick()
{
    DBEdit1->setFocus();
    const QVariant code =
        F_PesquisaGlobal5->Open(ItemLookups::itemAccounts(item().field(Column::sequencialProduto).asFloat(),
                                                          requisition().field(Column::codigoEmpresa).asFloat()),
                                2, 1, 1, pgStyle::pgWordSearch, QString());
    if (code.isNull())
        return;
    item().setValue(Column::codigoEmpenho, code);
    DBEdit1Exit();
}

void TF_RequisicaoProdutoItem::B_LeitorClick()
{
    if (B_Leitor->isEnabled())
        m_reader->editSettings(parametroPeriferico);
}

// A scan does not pass through the box field, so its exit handler does not run; the lookup, the
// product load and the message are therefore done here. A code from which no box number can be
// read is ignored.
void TF_RequisicaoProdutoItem::DataPacketLeitorPacket(const QString &Str)
{
    const QString code = Str.trimmed();
    if (palletReading()) {
        pnlDadosPallet->readCode(code);
        return;
    }
    const QString box = m_detail->PegaNumeroCaixa(code);
    if (box.isEmpty())
        return;
    if (BuscaCaixaPropria(box, true))
        CarregaProduto();
    else
        MessageService::show({advertencia, QStringLiteral("Caixa não encontrada ou já expedida/cancelada!"),
                              QMessageBox::Critical, QMessageBox::Ok});
}

void TF_RequisicaoProdutoItem::hideEvent(QHideEvent *event)
{
    // A spontaneous hide comes from the window system, for example when the window is minimised,
    // and keeps the reader port open. Only a hide made by the program releases it.
    if (!event->spontaneous())
        m_reader->close();
    TF_DetailGrid5::hideEvent(event);
}
